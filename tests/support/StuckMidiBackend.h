#pragma once
// A MIDI system whose library does not return from the calls chosen, as JACK's does while its
// machine-wide state is stuck: each such call waits until the test releases the gate, which the
// test does before it ends so that nothing is left running.
#include "platform/MidiBackend.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CStuckMidiBackend final : public IMidiBackend
{
public:
    enum EStuck : int
    {
        kListing = 1,   // the port lists and the problem
        kOpening = 2,
        kClosing = 4,
    };

    struct CGate
    {
        // Lets every call waiting now or later return.
        void Release();
        void Wait();

        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
        std::atomic<int> waiting{0};   // calls that have been held so far
    };

    // `ports`: the system's input and output ports (the same names both ways).
    CStuckMidiBackend(std::shared_ptr<CGate> gate, int stuck, std::vector<std::string> ports);

    // Which calls are held; changed by the test between calls.
    void SetStuck(int stuck) { m_stuck.store(stuck); }

    std::vector<CMidiPortEntry> GetInputPorts() override { return List(); }
    std::vector<CMidiPortEntry> GetOutputPorts() override { return List(); }
    MMRESULT OpenInput(UINT deviceId, IMidiInputSink* sink, std::unique_ptr<IMidiInputConnection>& connection) override;
    MMRESULT OpenOutput(UINT deviceId, std::unique_ptr<IMidiOutputConnection>& connection) override;
    std::string GetProblem() override;

private:
    std::vector<CMidiPortEntry> List();
    void HoldIf(int call);

    std::shared_ptr<CGate> m_gate;
    std::atomic<int> m_stuck;
    std::vector<std::string> m_ports;
};

// Releases the gate when it goes out of scope: declared after the backends that hold it, it lets
// their stuck calls return before they are destroyed, however the test ends.
struct CStuckGateRelease
{
    std::shared_ptr<CStuckMidiBackend::CGate> gate;
    ~CStuckGateRelease() { gate->Release(); }
};

// Hands every call to a backend the test keeps (a virtual one wired to the simulated instrument),
// so that it can stand as one system of a combined backend, which owns its systems.
class CBorrowedMidiBackend final : public IMidiBackend
{
public:
    explicit CBorrowedMidiBackend(IMidiBackend& backend) : m_backend(backend) {}

    std::vector<CMidiPortEntry> GetInputPorts() override { return m_backend.GetInputPorts(); }
    std::vector<CMidiPortEntry> GetOutputPorts() override { return m_backend.GetOutputPorts(); }
    MMRESULT OpenInput(UINT deviceId, IMidiInputSink* sink, std::unique_ptr<IMidiInputConnection>& connection) override
    {
        return m_backend.OpenInput(deviceId, sink, connection);
    }
    MMRESULT OpenOutput(UINT deviceId, std::unique_ptr<IMidiOutputConnection>& connection) override
    {
        return m_backend.OpenOutput(deviceId, connection);
    }
    std::string GetProblem() override { return m_backend.GetProblem(); }

private:
    IMidiBackend& m_backend;
};
