#include "midi/devices/CMidiInDevice.h"

#include "midi/ml/CShortMessage.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

#include <new>

namespace
{
constexpr UINT kReceivedMessage = WM_USER;
}

CMidiInDevice::CMidiInDevice(const std::string& name) : CVeyMidiInDevice(name)
{
}

CMidiInDevice::~CMidiInDevice()
{
    // The worker is joined before anything it uses goes.
    ML::CIn::Close();
    m_window.store(nullptr);
    if (GetSafeHwnd())
        DestroyWindow();
}

bool CMidiInDevice::Open()
{
    if (!GetSafeHwnd())
    {
        if (!CreateMessageWindow())
            return false;
        m_window.store(GetSafeHwnd());
    }
    if (IsOpen())
        return true;
    ML::CIn::Close();
    if (!ML::CIn::Open(GetName()))
        return false;
    if (!ML::CIn::Start())
    {
        ML::CIn::Close();
        return false;
    }
    return true;
}

bool CMidiInDevice::IsOpen()
{
    return ML::CIn::IsOpen();
}

void CMidiInDevice::Poll()
{
    PollAndWait(1);
}

void CMidiInDevice::PollAndWait(uint32_t longestWait)
{
    // Asleep until something comes: the caller's wait costs no processor time while the answer
    // is on its way. Meanwhile this thread takes the input's events itself, so the driver's
    // callback wakes it directly (OnArrival) and the answer is queued here, not by the worker
    // after a wake-up of its own, and delivered at once, before the pump's pass repaints.
    // Whatever the worker had queued before the claim is ahead of it in the queue: the claim's
    // handlers wait for the worker's to finish, and every delivery takes the oldest message.
    bool delivered = false;
    if (IsRunning())
    {
        ClaimArrivals();
        WaitForRequestMessages(longestWait);
        HandleArrivals();
        ReleaseArrivals();
        delivered = DeliverKept();
    }
    else
    {
        WaitForRequestMessages(longestWait);
    }
    if (!PumpRequestWaitMessages() && !delivered)
        Sleep(1);
}

// Driver's thread, during PollAndWait.
void CMidiInDevice::OnArrival()
{
    WakeRequestWait();
}

// Worker thread (or the waiting thread during PollAndWait): queue, nothing else.
void CMidiInDevice::OnShortMessage(DWORD message)
{
    Queue(message, nullptr, 0);
}

void CMidiInDevice::OnLongMessage(const BYTE* data, DWORD count)
{
    Queue(0, data, count);
}

void CMidiInDevice::Queue(DWORD shortMessage, const BYTE* data, DWORD count)
{
    const HWND window = m_window.load();
    if (!window)
        return;
    const bool forWaiter = IsHandlingForClaimant();
    std::lock_guard<std::mutex> lock(m_mutex);
    try
    {
        CReceived& slot = FreeSlot();
        slot.isLong = data != nullptr;
        slot.shortMessage = shortMessage;
        if (data)
            slot.bytes.assign(data, data + count);
    }
    catch (const std::bad_alloc&)
    {
        return;   // with no memory to keep it, the message is lost like one the cable garbled
    }
    ++m_count;
    if (forWaiter)
        ++m_keptForWaiter;
    else if (!::PostMessage(window, kReceivedMessage, 0, 0))
        --m_count;   // the window is gone: nobody would deliver it
}

CMidiInDevice::CReceived& CMidiInDevice::FreeSlot()
{
    if (m_count == m_received.size())
    {
        // Twice the room, the queued messages moved to its start in order.
        std::vector<CReceived> grown(std::max<size_t>(8, 2 * m_received.size()));
        for (size_t i = 0; i < m_count; ++i)
            grown[i] = std::move(m_received[(m_first + i) % m_received.size()]);
        m_received.swap(grown);
        m_first = 0;
    }
    return m_received[(m_first + m_count) % m_received.size()];
}

bool CMidiInDevice::DeliverOldest(size_t* kept)
{
    CReceived message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count == 0 || (kept && m_keptForWaiter == 0))
            return false;
        if (kept)
            *kept = --m_keptForWaiter;
        CReceived& oldest = m_received[m_first];
        message.isLong = oldest.isLong;
        message.shortMessage = oldest.shortMessage;
        if (oldest.isLong)
        {
            message.bytes.swap(oldest.bytes);
            oldest.bytes.swap(m_deliveredBuffer);
        }
        m_first = (m_first + 1) % m_received.size();
        --m_count;
    }
    if (!message.isLong)
    {
        DeliverShort(message.shortMessage);
        return true;
    }
    DeliverLong(message.bytes);
    m_deliveredBuffer.swap(message.bytes);
    return true;
}

bool CMidiInDevice::DeliverKept()
{
    // Every delivery takes the oldest message, whoever owes it: a notice the worker posted for
    // an older one finds the queue shorter and delivers the next, and one delivery made here
    // pays for each message queued without a notice. So the messages go in order, each once.
    bool delivered = false;
    size_t owed = 1;
    while (owed > 0 && DeliverOldest(&owed))
        delivered = true;
    return delivered;
}

LRESULT CMidiInDevice::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kReceivedMessage)
    {
        DeliverOldest();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Channel messages and the system-exclusive status bytes go to the ports; system common and
// real-time messages stop here, and so does a data byte without a status byte.
void CMidiInDevice::DeliverShort(DWORD message)
{
    const ML::CShortMessage shortMessage(static_cast<uint32_t>(message));
    const uint8_t status = shortMessage.GetStatus();
    if (status < 0x80)
        return;
    if (status >= 0xF0 && status != 0xF0 && status != 0xF7)
        return;
    Deliver(shortMessage);
}

// The input hands over a system-exclusive message longer than its buffers in pieces; the ports
// get it whole or not at all.
void CMidiInDevice::DeliverLong(const std::vector<uint8_t>& piece)
{
    if (piece.empty())
        return;
    if (piece.front() == 0xF0)
    {
        m_partial.clear();   // a new message: an unfinished one before it is lost
        // Whole in one piece, as nearly every message is: it goes on as it came.
        if (piece.back() == 0xF7 && piece.size() <= kMaxSysex)
        {
            Deliver(piece);
            return;
        }
    }
    else if (m_partial.empty())
    {
        return;   // the rest of a message whose start was dropped
    }
    if (m_partial.size() + piece.size() > kMaxSysex)
    {
        m_partial.clear();
        m_partial.shrink_to_fit();
        return;
    }
    m_partial.insert(m_partial.end(), piece.begin(), piece.end());
    if (m_partial.back() != 0xF7)
        return;
    std::vector<uint8_t> whole;
    whole.swap(m_partial);
    Deliver(whole);
}
