#include "tests/support/JackServer.h"

#include "platform/MidiBackend.h"
#include "tests/support/PrivateSharedMemory.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

bool Contains(const std::vector<CMidiPortEntry>& ports, const std::string& name)
{
    return std::any_of(ports.begin(), ports.end(), [&](const CMidiPortEntry& p) { return p.name == name; });
}
}

namespace
{
// One server at a time where /dev/shm is the machine's: JACK servers started side by side by parallel tests
// share the client library's global state (shared memory registry, promiscuous ports) and can
// fail each other's start. The lock is held until the server has gone.
std::string LockPath()
{
    const char* temp = std::getenv("TMPDIR");
    return std::string(temp && *temp ? temp : "/tmp") + "/q9-jack-dummy-server.lock";
}

// The servers that take turns under one lock share one name: JACK's registry has room for eight
// server names and frees the entry of a server that died without unregistering only when a server
// of the same name starts. A private /dev/shm holds one server.
std::string ServerName()
{
    if (HasPrivateSharedMemory())
        return "q9test";
    return "q9test-" + std::to_string(std::hash<std::string>{}(LockPath()) % 100000);
}
}

CJackDummyServer::CJackDummyServer(std::string jackd, bool realTime)
    : m_jackd(std::move(jackd)), m_realTime(realTime), m_name(ServerName())
{
}

bool CJackDummyServer::IsMissing() const { return access(m_jackd.c_str(), X_OK) != 0; }

bool CJackDummyServer::IsUnavailable() const { return IsMissing() || m_stuck; }

CJackDummyServer::~CJackDummyServer()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (waitpid(m_pid, nullptr, WNOHANG) == 0)
        {
            if (Clock::now() > deadline)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                break;
            }
            usleep(10000);
        }
    }
    if (m_hadDefault)
        setenv("JACK_DEFAULT_SERVER", m_savedDefault.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    if (m_log >= 0)
        close(m_log);
    if (m_lock >= 0)
        close(m_lock);   // lets the next test's server start
}

bool CJackDummyServer::IsRunning()
{
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid)
        m_pid = -1;
    return m_pid > 0;
}

std::string CJackDummyServer::Start()
{
    if (IsMissing())
        return "jackd is not installed";
    if (!HasPrivateSharedMemory())
    {
        if (std::string stuck = StuckJackState(); !stuck.empty())
        {
            m_stuck = true;
            return stuck;
        }
        const std::string lockPath = LockPath();
        m_lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_lock >= 0)
            while (flock(m_lock, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    m_hadDefault = previous != nullptr;
    m_savedDefault = previous ? previous : "";
    setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);

    // Synchronous: each cycle waits for every client (up to ten client time-outs) before the next
    // begins. A server that does not wait lets a client that missed its cycle (behind a busy
    // machine's other work, or slowed down many times over by memcheck) lose that cycle's MIDI
    // events, a request or its answer among them, and read a peer's buffer while the peer already
    // writes the next cycle's into it. Real-time scheduling where the machine grants it (JACK falls
    // back to normal threads where it does not) keeps the cycles on time besides.
    std::vector<std::string> arguments = {m_jackd, "--sync", "--timeout", "300", "-n", m_name,
                                          "-d", "dummy", "-r", "48000", "-p", "256"};
    if (!m_realTime)
        arguments.insert(arguments.begin() + 1, "--no-realtime");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The server's output goes to a file without a name, read through this process's descriptor:
    // nothing is left behind however the test ends.
    std::string logTemplate = LockPath() + "-log-XXXXXX";
    m_log = mkostemp(logTemplate.data(), O_CLOEXEC | O_APPEND);
    if (m_log >= 0)
        unlink(logTemplate.c_str());
    // The server ends with the test program even when the program is killed or crashes, so no
    // server outlives a test that could not stop it.
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int log = m_log >= 0 ? m_log : open("/dev/null", O_WRONLY);
        if (log >= 0)
        {
            dup2(log, 1);
            dup2(log, 2);
        }
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    if (m_pid <= 0)
        return "jackd could not be started";

    // The server is up once a client can connect and list ports.
    std::unique_ptr<IMidiBackend> probe = CreateRtMidiBackend(EMidiApi::Jack, "Q9 Test Probe");
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBoundMs);
    for (;;)
    {
        probe->GetOutputPorts();
        if (probe->GetProblem().empty())
            return std::string();
        if (!IsRunning())
            return "the JACK server with the dummy driver did not start here";
        if (Clock::now() > deadline)
            return "the JACK server did not answer: " + probe->GetProblem();
        usleep(50000);
    }
}

bool CJackDummyServer::WaitForPorts(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                                    int boundMs) const
{
    std::unique_ptr<IMidiBackend> probe = CreateRtMidiBackend(EMidiApi::Jack, "Q9 Test Probe");
    const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    for (;;)
    {
        const std::vector<CMidiPortEntry> listedOutputs = probe->GetOutputPorts();
        const std::vector<CMidiPortEntry> listedInputs = probe->GetInputPorts();
        const bool all =
            std::all_of(outputs.begin(), outputs.end(), [&](const std::string& p) { return Contains(listedOutputs, p); }) &&
            std::all_of(inputs.begin(), inputs.end(), [&](const std::string& p) { return Contains(listedInputs, p); });
        if (all)
            return true;
        if (Clock::now() > deadline)
            return false;
        usleep(50000);
    }
}

std::string CJackDummyServer::ClientsWaitedFor() const
{
    // The server takes its clients' requests one after another: a new client is let in only once
    // the server has dealt with those that left before it, waits for gone ones included.
    std::unique_ptr<IMidiBackend> probe = CreateRtMidiBackend(EMidiApi::Jack, "Q9 Test Probe");
    probe->GetOutputPorts();
    std::ifstream log("/proc/self/fd/" + std::to_string(m_log));
    std::string line;
    std::string complaints;
    while (std::getline(log, line))
        if (line.find("ClientCloseAux wait error") != std::string::npos)
            complaints += line + "\n";
    return complaints;
}
