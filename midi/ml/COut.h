#pragma once
// A MIDI output. Short messages go out at once; system-exclusive messages go through one buffer,
// each waiting until the previous one has had its transmission time on the wire (3125 bytes per
// second), and each must be reported done by the driver within 2000 ms.
#include "midi/ml/CMMDevice.h"
#include "toolkit/gt/Timeout.h"

#include <cstring>
#include <string>
#include <vector>

namespace ML
{
class COut : public CMMOut
{
public:
    static constexpr DWORD kSendTimeout = 2000;
    static constexpr DWORD kWireBytesPerSecond = 3125;

    COut();
    ~COut() override;

    bool Open(const std::string& name);
    bool Close();
    bool SendShort(DWORD message);
    // True when the driver reported the message done. A message longer than the send buffer
    // (2048 bytes) is refused: nothing is sent and the result is false.
    bool SendLong(const BYTE* data, size_t size);
    bool SendLong(const std::vector<BYTE>& message) { return SendLong(message.data(), message.size()); }

    // What became of a long message offered by SendLongAtOnce.
    enum class EAtOnce
    {
        kSent,       // the driver reported it done
        kFailed,     // the driver refused it or did not finish it in time, as SendLong fails
        kAbsent,     // the device has gone; nothing was handed over and nothing changed
        kNotTaken,   // not for this road: a pacing wait is due, the output is not ready, or the
                     // message is empty or too long; nothing changed
    };
    // The short road of a caller that would otherwise ask whether the device is there before
    // SendLong: the hand-over itself asks it, so the question is asked once. Only a message that
    // can go without waiting is taken.
    // Inline, with the parts it calls: a turned knob sends one message per step.
    EAtOnce SendLongAtOnce(const BYTE* data, size_t size)
    {
        if (!HasHandle() || !m_prepared || !data || size == 0 || size > CPacket::kSize)
            return EAtOnce::kNotTaken;
        const DWORD now = GetTickCount();
        if (m_pacing.RemainingAt(now) > 0)
            return EAtOnce::kNotTaken;
        MIDIHDR* header = m_packet.GetHeader();
        CopyIntoPacket(data, size);
        const MMRESULT result = LongMsgResult(header);
        // The answer to the question the caller did not ask, not a failure to report: the
        // caller goes on as it would have had it asked.
        if (result == MIDIERR_NODEVICE)
            return EAtOnce::kAbsent;
        return FinishLong(header, Detail::ReportOutput(result), now, size) ? EAtOnce::kSent : EAtOnce::kFailed;
    }

    // Milliseconds added to every message's wire time.
    void SetExtraGap(int32_t milliseconds) { m_extraGap = milliseconds; }

private:
    void CopyIntoPacket(const BYTE* data, size_t size)
    {
        MIDIHDR* header = m_packet.GetHeader();
        BYTE* packet = m_packet.GetData();
        // A data-set message of a value is 8 to 16 bytes: two overlapping words copy it without
        // a library call.
        if (size >= 8 && size <= 16)
        {
            std::memcpy(packet, data, 8);
            std::memcpy(packet + size - 8, data + size - 8, 8);
        }
        else
            std::memcpy(packet, data, size);
        header->dwBufferLength = static_cast<DWORD>(size);
        header->dwBytesRecorded = 0;
    }
    // The end of a long message's send once the driver has had it: the pacing runs from `now`,
    // and a message handed over is awaited until the driver reports it done (most drivers do
    // within the hand-over).
    bool FinishLong(MIDIHDR* header, bool handedOver, DWORD now, size_t size)
    {
        // The next message waits for this one's wire time, whether or not the driver took it.
        const int64_t duration = static_cast<int64_t>(size) * 1000 / kWireBytesPerSecond + m_extraGap;
        m_pacing.SetDuration(duration > 0 ? static_cast<uint32_t>(duration) : 0);
        m_sendTimeout.StartAt(now);
        m_pacing.StartAt(now);
        if (handedOver && (MidiHeaderFlags(header) & MHDR_DONE))
            return true;
        return FinishLongSlowly(header, handedOver);
    }
    // FinishLong for a message refused or not yet done.
    bool FinishLongSlowly(MIDIHDR* header, bool handedOver);

    CPacket m_packet;
    GT::CTimeout m_sendTimeout;
    GT::CTimeout m_pacing;    // the previous long message's wire time, from its hand-over
    int32_t m_extraGap = 0;
    bool m_prepared = false;  // m_packet's header is prepared for the open handle
};
}
