#include "midi/framework/CVeyDataSmfWriter.h"

#include <algorithm>

bool CVeyDataSmfWriter::Begin()
{
    m_image.clear();
    m_nextDelta = 0;
    return ML::CSmfWriter::Begin();
}

bool CVeyDataSmfWriter::Send(const std::vector<uint8_t>& bytes)
{
    if (!ML::CLongMessage::IsValidSysex(bytes.data(), bytes.size()) ||
        !WriteSysexEvent(m_nextDelta, bytes.data(), bytes.size()))
        return false;
    m_nextDelta = ML::SysexSpacingTicks(bytes.size());
    return true;
}

void CVeyDataSmfWriter::Reserve(size_t messages, size_t messageBytes)
{
    // An export of every patch an instrument holds makes a few megabytes.
    constexpr size_t kLargestReserve = 64u << 20;
    // Each event: its delta and count, at most kMaxVariableLengthBytes each, and the message
    // without its F0; then the end-of-track event.
    constexpr size_t kEventHead = 2 * kMaxVariableLengthBytes;
    constexpr size_t kEndOfTrack = 4;
    if (messages > kLargestReserve / kEventHead || messageBytes > kLargestReserve)
        return;
    const size_t bytes = kHeaderSize + kTrackHeaderSize + messages * kEventHead + messageBytes + kEndOfTrack;
    if (bytes <= kLargestReserve)
        m_image.reserve(bytes);
}

size_t CVeyDataSmfWriter::Write(size_t offset, const uint8_t* bytes, size_t count)
{
    // Events are appended; only the headers are written again over bytes already there.
    if (offset == m_image.size())
    {
        m_image.insert(m_image.end(), bytes, bytes + count);
        return count;
    }
    if (m_image.size() < offset + count)
        m_image.resize(offset + count);
    std::copy(bytes, bytes + count, m_image.begin() + static_cast<std::ptrdiff_t>(offset));
    return count;
}
