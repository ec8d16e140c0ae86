#pragma once
// A JACK server with the dummy driver (no sound hardware needed) for one test, so tests can cross a
// real process boundary over MIDI. A test process with a /dev/shm of its own
// (tests/support/PrivateSharedMemory) has JACK to itself; elsewhere servers of parallel tests take
// turns (a lock file held while one runs, the test's own time-out its bound). Every other wait is
// bounded and ends as soon as the server or the awaited ports are there.
#include <string>
#include <sys/types.h>
#include <vector>

class CJackDummyServer
{
public:
    static constexpr int kBoundMs = 30000;

    // `jackd` is the server program. The server waits for every client in each cycle, so no MIDI
    // event is lost to a slow one. A real-time server (where the machine grants it) keeps its
    // clients' cycles on a busy machine; a client slowed down many times over, as under memcheck,
    // cannot keep a real-time server's pace and is better served by a server without it.
    explicit CJackDummyServer(std::string jackd, bool realTime = true);
    // Stops the server (SIGTERM, then SIGKILL after a bound) and puts JACK_DEFAULT_SERVER back.
    ~CJackDummyServer();
    CJackDummyServer(const CJackDummyServer&) = delete;
    CJackDummyServer& operator=(const CJackDummyServer&) = delete;

    // Starts the server, makes it the default server of this process and of the programs it starts
    // later, and waits until a client can connect. Empty when the server is up; otherwise the
    // reason it is not: a test skips when the server cannot be had here (IsUnavailable) and fails
    // otherwise.
    std::string Start();
    // jackd is not installed, or the machine's JACK state makes every client wait for good
    // (StuckJackState; its own test reports that once instead of each JACK test timing out).
    bool IsUnavailable() const;
    const std::string& GetName() const { return m_name; }

    // Waits until the server lists the output ports (which this process can send to) and the
    // input ports (which it can receive from); false when they did not all appear in time.
    bool WaitForPorts(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                      int boundMs = kBoundMs) const;
    // What the server said about clients that went without closing, which it waited for through
    // a cycle's time-out; empty when it waited for none. Asked once the server has dealt with
    // every client that left before the call.
    std::string ClientsWaitedFor() const;

private:
    bool IsRunning();
    bool IsMissing() const;

    std::string m_jackd;
    bool m_realTime;
    std::string m_name;
    int m_log = -1;   // the server's output, an unnamed file
    pid_t m_pid = -1;
    int m_lock = -1;   // held while this server runs
    bool m_stuck = false;
    bool m_hadDefault = false;
    std::string m_savedDefault;
};
