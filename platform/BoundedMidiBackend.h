#pragma once
// One MIDI system's backend behind a thread of its own, so that a library call which never
// returns cannot hold up the caller. JACK's client library can wait for ever inside
// jack_client_open (a half-made metadata database in /dev/shm, a server that died mid-request),
// and every listing, opening, closing and presence check may make such a call.
//
// Each of those calls runs on the system's thread while the caller waits no longer than the
// bound for as long as the call waits on something else; a call that is working (busy on the
// processor, ready to run on a loaded machine, reading from the disk, as under a checker) is
// given up to ten bounds. Past that the system
// counts as not answering: until the late call returns, every call
// answers at once (no ports, no connection, not present) and the system is named once by
// TakeSystemsNotAnswering. When the late call returns the system answers again, so the next
// listing finds its ports. Sending on an open connection stays on the caller's thread.
#include "platform/MidiBackend.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// Long enough for a loaded machine to reach a healthy server, short enough for a user to wait.
constexpr std::chrono::milliseconds kMidiSystemAnswerBound{3000};

class CBoundedMidiBackend final : public IMidiBackend
{
public:
    // `systemName` names the system to the user ("JACK").
    CBoundedMidiBackend(std::string systemName, std::unique_ptr<IMidiBackend> backend,
                        std::chrono::milliseconds bound = kMidiSystemAnswerBound);
    // Stops the thread; one still stuck in the library is left to end on its own, with the
    // backend it holds.
    ~CBoundedMidiBackend() override;

    std::vector<CMidiPortEntry> GetInputPorts() override;
    std::vector<CMidiPortEntry> GetOutputPorts() override;
    MMRESULT OpenInput(UINT deviceId, IMidiInputSink* sink,
                       std::unique_ptr<IMidiInputConnection>& connection) override;
    MMRESULT OpenOutput(UINT deviceId, std::unique_ptr<IMidiOutputConnection>& connection) override;
    std::string GetProblem() override;
    std::vector<std::string> TakeSystemsNotAnswering() override;
    // Within the bound, as every call; not at all while the system is not answering.
    void CloseIdleClients() override;

    // Whether a call is past its bound and has not returned yet.
    bool IsNotAnswering() const;

    struct CState;

private:
    std::shared_ptr<CState> m_state;
};
