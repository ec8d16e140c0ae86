/*
 * Provides a MIDI backend whose listing, opening and closing can each block on a shared gate,
 * chosen by the bit mask m_stuck. Listing and GetProblem share kListing, and the opens check
 * kOpening. kClosing is sampled at open time and kept by each connection, whose destructor then
 * waits. Connections share the backend's gate, so one Release frees every call held on it.
 */
#include "tests/support/StuckMidiBackend.h"

namespace
{
// A connection whose close is held when the system's closing is stuck; a message arrives from the
// library's side as the close ends, as a library's input thread may still deliver one then.
class CStuckConnection final : public IMidiInputConnection, public IMidiOutputConnection
{
public:
    CStuckConnection(std::shared_ptr<CStuckMidiBackend::CGate> gate, bool holdClose, IMidiInputSink* sink)
        : m_gate(std::move(gate)), m_holdClose(holdClose), m_sink(sink)
    {
    }

    // A held close waits for the gate, then hands one short message to the input sink; output
    // connections have no sink.
    ~CStuckConnection() override
    {
        if (!m_holdClose)
            return;
        m_gate->Wait();
        if (m_sink)
            m_sink->OnShortMessage(0x403C90);
    }

    bool IsPresent() override { return true; }
    bool SendShort(DWORD) override { return true; }
    bool SendLong(const BYTE*, size_t, std::function<void()> done) override
    {
        if (done)
            done();
        return true;
    }
    void Reset() override {}

private:
    std::shared_ptr<CStuckMidiBackend::CGate> m_gate;
    bool m_holdClose;
    IMidiInputSink* m_sink;
};
}

void CStuckMidiBackend::CGate::Release()
{
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    released.notify_all();
}

void CStuckMidiBackend::CGate::Wait()
{
    // The counter is bumped outside the mutex, before blocking, so it counts every held call even
    // when the gate is already open.
    ++waiting;
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers spurious wakeups and a Release made earlier: once open is true, later
    // waits return at once.
    released.wait(lock, [this] { return open; });
}

CStuckMidiBackend::CStuckMidiBackend(std::shared_ptr<CGate> gate, int stuck, std::vector<std::string> ports)
    : m_gate(std::move(gate)), m_stuck(stuck), m_ports(std::move(ports))
{
}

void CStuckMidiBackend::HoldIf(int call)
{
    if (m_stuck.load() & call)
        m_gate->Wait();
}

std::vector<CMidiPortEntry> CStuckMidiBackend::List()
{
    HoldIf(kListing);
    std::vector<CMidiPortEntry> entries;
    for (const std::string& port : m_ports)
        entries.push_back({port, true});
    return entries;
}

MMRESULT CStuckMidiBackend::OpenInput(UINT deviceId, IMidiInputSink* sink, std::unique_ptr<IMidiInputConnection>& connection)
{
    HoldIf(kOpening);
    if (deviceId >= m_ports.size())
        return MMSYSERR_BADDEVICEID;
    // Reading kClosing here means a later SetStuck does not change connections already open.
    connection = std::make_unique<CStuckConnection>(m_gate, (m_stuck.load() & kClosing) != 0, sink);
    return MMSYSERR_NOERROR;
}

MMRESULT CStuckMidiBackend::OpenOutput(UINT deviceId, std::unique_ptr<IMidiOutputConnection>& connection)
{
    HoldIf(kOpening);
    if (deviceId >= m_ports.size())
        return MMSYSERR_BADDEVICEID;
    connection = std::make_unique<CStuckConnection>(m_gate, (m_stuck.load() & kClosing) != 0, nullptr);
    return MMSYSERR_NOERROR;
}

std::string CStuckMidiBackend::GetProblem()
{
    HoldIf(kListing);
    return std::string();
}
