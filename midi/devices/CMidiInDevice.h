#pragma once
// The input device over a buffered MIDI input. Each message received joins the device's own
// queue, in arrival order, and is delivered from it on the GUI thread to the served ports, so
// every port sees the messages in arrival order and all parsing happens on the GUI thread. The
// input's worker thread posts one WM_USER to the device's message window per message it queues;
// a request's wait, which takes the input's events on the GUI thread itself (PollAndWait),
// delivers what it queued at once, without the round trip through the posted messages.
#include "midi/framework/CVeyMidiInDevice.h"
#include "midi/ml/CIn.h"
#include "platform/Wnd.h"

#include <mutex>
#include <vector>

class CMidiInDevice : public CWnd, public CVeyMidiInDevice, private ML::CIn
{
public:
    // The longest system-exclusive message put back together from pieces; longer ones are dropped.
    static constexpr size_t kMaxSysex = 65536;

    explicit CMidiInDevice(const std::string& name);
    ~CMidiInDevice() override;

    bool Open() override;
    bool IsOpen() override;
    // One pass of the request wait's pump, once everything the driver has delivered has been
    // queued; a pass that finds nothing waits 1 ms, so a caller's wait does not spin the
    // processor. PollAndWait first sleeps until something is posted or the driver delivers, as
    // long as the caller says.
    void Poll() override;
    void PollAndWait(uint32_t longestWait) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // One received message: a short one packed in a word, or a long one's bytes.
    struct CReceived
    {
        bool isLong = false;
        DWORD shortMessage = 0;
        std::vector<uint8_t> bytes;
    };

    void OnShortMessage(DWORD message) override;
    void OnLongMessage(const BYTE* data, DWORD count) override;
    void OnArrival() override;
    // Queues one message (a long one when `data` is set) and posts its notice, unless the
    // handlers run for the waiting GUI thread, which delivers it itself.
    void Queue(DWORD shortMessage, const BYTE* data, DWORD count);
    // The slot after the last queued message, the queue grown when it is full; m_mutex held.
    CReceived& FreeSlot();
    // Delivers the oldest queued message; false when there was none. With `kept`, only while
    // messages the waiting thread queued without a notice are owed, and it learns how many are
    // still owed after this one.
    bool DeliverOldest(size_t* kept = nullptr);
    // Delivers as many messages as the waiting thread queued without a notice.
    bool DeliverKept();
    void DeliverShort(DWORD message);
    void DeliverLong(const std::vector<uint8_t>& piece);

    std::atomic<HWND> m_window{nullptr};
    std::mutex m_mutex;
    // Received and not yet delivered: m_count messages from m_first on, oldest first, in a ring
    // that grows when full. The bytes travel with the message, so the input's buffers can be
    // refilled at once. Each delivery leaves the buffer of the one before in the slot it empties,
    // so a steady stream of messages allocates nothing once every slot has its buffer.
    std::vector<CReceived> m_received;
    size_t m_first = 0;
    size_t m_count = 0;
    size_t m_keptForWaiter = 0;   // queued by the waiting thread without a notice
    std::vector<uint8_t> m_deliveredBuffer;   // GUI thread
    std::vector<uint8_t> m_partial;   // a system-exclusive message that came in pieces (GUI thread)
};
