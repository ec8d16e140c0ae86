#pragma once
// A MIDI output. Short messages go out at once; system-exclusive messages go through one buffer,
// each waiting until the previous one has had its transmission time on the wire (3125 bytes per
// second), and each must be reported done by the driver within 2000 ms.
#include "midi/ml/CMMDevice.h"
#include "toolkit/gt/Timeout.h"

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
    // can go without waiting is taken. Inline, with the parts it calls: a turned knob sends one
    // message per step.
    __attribute__((always_inline)) EAtOnce SendLongAtOnce(const BYTE* data, size_t size)
    {
        if (!HasHandle() || !m_prepared || !data || size == 0 || size > CPacket::kSize)
            return EAtOnce::kNotTaken;
        const DWORD now = GetTickCount();
        if (m_pacing.RemainingAt(now) > 0)
            return EAtOnce::kNotTaken;
        // The caller's bytes are handed over where they lie, not copied into the packet: this
        // call returns only once the driver is done with them (or has been reset), as the
        // header's buffer must live until then. A copy would also read back bytes the caller has
        // only just written one by one, which the processor cannot forward to wider reads.
        MIDIHDR* header = m_packet.GetHeader();
        header->lpData = reinterpret_cast<char*>(const_cast<BYTE*>(data));
        header->dwBufferLength = static_cast<DWORD>(size);
        header->dwBytesRecorded = 0;
        const MMRESULT result = LongMsgResult(header);
        // The answer to the question the caller did not ask, not a failure to report: the
        // caller goes on as it would have had it asked.
        const EAtOnce outcome = result == MIDIERR_NODEVICE ? EAtOnce::kAbsent
                                : FinishLong(header, Detail::ReportOutput(result), now, size) ? EAtOnce::kSent
                                                                                                : EAtOnce::kFailed;
        header->lpData = reinterpret_cast<char*>(m_packet.GetData());
        return outcome;
    }

    // Milliseconds added to every message's wire time.
    void SetExtraGap(int32_t milliseconds)
    {
        m_extraGap = milliseconds;
        m_pacedSize = 0;   // the next message's time is worked out afresh
    }

private:
    void CopyIntoPacket(const BYTE* data, size_t size);
    // The end of a long message's send once the driver has had it: the pacing runs from `now`,
    // and a message handed over is awaited until the driver reports it done (most drivers do
    // within the hand-over).
    bool FinishLong(MIDIHDR* header, bool handedOver, DWORD now, size_t size)
    {
        // The next message waits for this one's wire time, whether or not the driver took it.
        // A knob's messages are all of one size: the time is worked out again only for another.
        if (size != m_pacedSize)
        {
            const int64_t duration = static_cast<int64_t>(size) * 1000 / kWireBytesPerSecond + m_extraGap;
            m_pacing.SetDuration(duration > 0 ? static_cast<uint32_t>(duration) : 0);
            m_pacedSize = size;
        }
        m_pacing.StartAt(now);
        if (handedOver && (MidiHeaderFlags(header) & MHDR_DONE))
            return true;
        return FinishLongSlowly(header, handedOver, now);
    }
    // FinishLong for a message refused or not yet done; the send time-out runs from `now`.
    bool FinishLongSlowly(MIDIHDR* header, bool handedOver, DWORD now);

    CPacket m_packet;
    GT::CTimeout m_sendTimeout;
    GT::CTimeout m_pacing;    // the previous long message's wire time, from its hand-over
    int32_t m_extraGap = 0;
    size_t m_pacedSize = 0;   // the size whose wire time m_pacing holds; 0 for none
    bool m_prepared = false;  // m_packet's header is prepared for the open handle
};
}
