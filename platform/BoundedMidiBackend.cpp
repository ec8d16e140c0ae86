#include "platform/BoundedMidiBackend.h"

#include "platform/Messages.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace
{
// How long a wait on the windows' thread goes between two passes over the window system's events:
// a healthy system answers well within it, so a normal start-up draws nothing earlier than before.
constexpr std::chrono::milliseconds kDrawingPause{250};

// A call that is working is not stuck: a library run under a checker that slows it many times
// over, or one whose thread a loaded machine gives little of the processor. Only the time it
// spends waiting on something else counts against the bound; a call working for this many bounds
// in all gives way still, so a library that spins for ever cannot hold up the caller either.
constexpr int kBusyCallBounds = 10;
// The share of a pause's wall time the system's thread must have run to count as working. A call
// waiting on a server that does not answer runs none of it.
constexpr double kWorkingShare = 0.05;

// Whether the thread `id` of this process is running, ready to run or reading from the disk,
// as the kernel last saw it; false when that cannot be read. A thread ready to run that a busy
// machine leaves without a processor has run little of a pause, but is not waiting on anyone.
bool IsThreadWorking(pid_t id)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(id));
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char line[512];
    const ssize_t got = read(file, line, sizeof line - 1);
    close(file);
    if (got <= 0)
        return false;
    line[got] = '\0';
    // "pid (name) S ...": the name may hold spaces and brackets, the state follows the last ')'.
    const char* nameEnd = std::strrchr(line, ')');
    if (!nameEnd || nameEnd[1] != ' ')
        return false;
    const char state = nameEnd[2];
    return state == 'R' || state == 'D';
}

// One call handed to the system's thread. The caller and the thread share it; when the caller
// has stopped waiting the thread lets go of it last, so whatever the late call made (a
// connection no one took) is destroyed there and not on the caller's thread.
struct CTask
{
    virtual ~CTask() = default;
    virtual void Run(IMidiBackend& backend) = 0;
    bool done = false;        // under the state's mutex
    bool abandoned = false;   // under the state's mutex: no one waits; the thread skips it
};

template <typename T>
struct CCall final : CTask
{
    explicit CCall(std::function<T(IMidiBackend&)> call) : call(std::move(call)) {}
    void Run(IMidiBackend& backend) override { result = call(backend); }

    std::function<T(IMidiBackend&)> call;
    std::optional<T> result;
};

struct COpenedInput
{
    MMRESULT result = MMSYSERR_NODRIVER;
    std::shared_ptr<IMidiInputConnection> connection;
};

struct COpenedOutput
{
    MMRESULT result = MMSYSERR_NODRIVER;
    std::shared_ptr<IMidiOutputConnection> connection;
};
}

struct CBoundedMidiBackend::CState
{
    CState(std::string name, std::unique_ptr<IMidiBackend> backend, std::chrono::milliseconds bound)
        : name(std::move(name)), backend(std::move(backend)), bound(bound)
    {
    }

    // The thread's loop; the thread keeps the state alive, so a caller may go while it is stuck.
    static void Work(std::shared_ptr<CState> self)
    {
        std::unique_lock<std::mutex> lock(self->mutex);
        self->hasThreadClock = pthread_getcpuclockid(pthread_self(), &self->threadClock) == 0;
        self->threadId = static_cast<pid_t>(syscall(SYS_gettid));
        for (;;)
        {
            self->wake.wait(lock, [&self] { return self->stopping || !self->queue.empty(); });
            if (self->queue.empty())
                break;
            std::shared_ptr<CTask> task = std::move(self->queue.front());
            self->queue.pop_front();
            if (!task->abandoned)
            {
                lock.unlock();
                try
                {
                    task->Run(*self->backend);
                }
                catch (...)
                {
                    // A call that throws has no result; the caller takes it as unanswered.
                }
                lock.lock();
                task->done = true;
                // Whatever was late has returned: the system answers again.
                self->notAnswering = false;
                self->finished.notify_all();
            }
            lock.unlock();
            task.reset();
            lock.lock();
        }
        lock.unlock();
        // The backend's own clean-up may call into the library as well.
        self->backend.reset();
        lock.lock();
        self->ended = true;
        self->finished.notify_all();
    }

    // Queues the task and waits for it up to the bound; false when it did not run in time, and the
    // system then counts as not answering until it returns. While the system is not answering a
    // task is queued only when `always`, and not waited for.
    bool Submit(const std::shared_ptr<CTask>& task, bool always)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (ended)
            return false;
        if (notAnswering)
        {
            if (always)
            {
                task->abandoned = true;
                queue.push_back(task);
                wake.notify_one();
            }
            return false;
        }
        queue.push_back(task);
        wake.notify_one();
        // The wait is for another thread in real time, not a time-out of the program's own, so it
        // is not read from the platform clock. On the windows' thread the windows keep drawing
        // meanwhile (at start-up the main window is up before the ports are first listed), and
        // nothing of the program's own runs.
        using std::chrono::steady_clock;
        const steady_clock::time_point ceiling = steady_clock::now() + bound * kBusyCallBounds;
        steady_clock::duration waited{0};   // the call's time off the processor
        const bool drawWindows = IsGuiThread();
        for (;;)
        {
            const steady_clock::time_point pauseStart = steady_clock::now();
            const double threadStart = ThreadSeconds();
            const steady_clock::time_point pauseEnd =
                std::min({ceiling, pauseStart + kDrawingPause, pauseStart + (bound - waited)});
            if (finished.wait_until(lock, pauseEnd, [&task] { return task->done; }))
                return true;
            if (drawWindows)
            {
                lock.unlock();
                PumpWindowSystemEvents();
                lock.lock();
                if (task->done)
                    return true;
            }
            const steady_clock::time_point now = steady_clock::now();
            const std::chrono::duration<double> pause = now - pauseStart;
            if (ThreadSeconds() - threadStart < kWorkingShare * pause.count() && threadId != 0 && !IsThreadWorking(threadId))
                waited += now - pauseStart;
            if (waited >= bound || now >= ceiling)
                break;
        }
        task->abandoned = true;
        notAnswering = true;
        toTell = true;
        return false;
    }

    // Runs `call` on the system's thread; empty when it did not answer within the bound.
    template <typename T>
    std::optional<T> Call(std::function<T(IMidiBackend&)> call)
    {
        auto task = std::make_shared<CCall<T>>(std::move(call));
        if (!Submit(task, false))
            return std::nullopt;
        return std::move(task->result);
    }

    // Closes a connection on the system's thread: the caller waits up to the bound, or not at all
    // while the system is not answering. A close the thread skips still happens there, when it
    // lets go of the task that holds the connection.
    template <typename TConnection>
    void Close(std::shared_ptr<TConnection> connection)
    {
        if (!connection)
            return;
        auto task = std::make_shared<CCall<bool>>([connection](IMidiBackend&) mutable {
            connection.reset();
            return true;
        });
        connection.reset();
        Submit(task, true);
    }

    // The processor time the system's thread has run, in seconds; none without its clock. Under
    // the mutex: the thread sets its clock first.
    double ThreadSeconds() const
    {
        timespec now{};
        if (!hasThreadClock || clock_gettime(threadClock, &now) != 0)
            return 0;
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    const std::string name;
    std::unique_ptr<IMidiBackend> backend;   // used and destroyed on the thread only
    const std::chrono::milliseconds bound;
    clockid_t threadClock{};
    bool hasThreadClock = false;
    pid_t threadId = 0;   // set by the thread under the mutex, before it takes a task

    std::mutex mutex;
    std::condition_variable wake;       // the thread: a task or the stop
    std::condition_variable finished;   // callers: a task done, the thread ended
    std::deque<std::shared_ptr<CTask>> queue;
    bool stopping = false;
    bool ended = false;
    bool notAnswering = false;
    bool toTell = false;   // not answering since the user was last told
};

namespace
{
// Hands what arrives on to the program's sink until the connection is closed: a close that does
// not return in time must not leave the library's thread calling a sink that is gone.
class CInputGate final : public IMidiInputSink
{
public:
    explicit CInputGate(IMidiInputSink* sink) : m_sink(sink) {}

    void Shut()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sink = nullptr;
    }

    void OnShortMessage(DWORD packed) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_sink)
            m_sink->OnShortMessage(packed);
    }

    void OnSysex(const BYTE* data, size_t size) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_sink)
            m_sink->OnSysex(data, size);
    }

private:
    std::mutex m_mutex;
    IMidiInputSink* m_sink;
};

// The presence check lists the system's ports, so it runs on the system's thread too.
template <typename TConnection>
bool IsPresentOnThread(CBoundedMidiBackend::CState& state, const std::shared_ptr<TConnection>& connection)
{
    TConnection* inner = connection.get();
    return state.Call<bool>([inner](IMidiBackend&) { return inner->IsPresent(); }).value_or(false);
}

class CBoundedInputConnection final : public IMidiInputConnection
{
public:
    CBoundedInputConnection(std::shared_ptr<CBoundedMidiBackend::CState> state, std::shared_ptr<CInputGate> gate,
                            std::shared_ptr<IMidiInputConnection> inner)
        : m_state(std::move(state)), m_gate(std::move(gate)), m_inner(std::move(inner))
    {
    }

    ~CBoundedInputConnection() override
    {
        m_gate->Shut();
        m_state->Close(std::move(m_inner));
    }

    bool IsPresent() override { return IsPresentOnThread(*m_state, m_inner); }

private:
    std::shared_ptr<CBoundedMidiBackend::CState> m_state;
    std::shared_ptr<CInputGate> m_gate;
    std::shared_ptr<IMidiInputConnection> m_inner;
};

class CBoundedOutputConnection final : public IMidiOutputConnection
{
public:
    CBoundedOutputConnection(std::shared_ptr<CBoundedMidiBackend::CState> state,
                             std::shared_ptr<IMidiOutputConnection> inner)
        : m_state(std::move(state)), m_inner(std::move(inner))
    {
    }

    ~CBoundedOutputConnection() override { m_state->Close(std::move(m_inner)); }

    bool IsPresent() override { return IsPresentOnThread(*m_state, m_inner); }
    // Sending only hands the bytes to an open port: it stays on the caller's thread, where the
    // output's pacing and completions expect it.
    bool SendShort(DWORD packed) override { return m_inner->SendShort(packed); }
    bool SendLong(const BYTE* data, size_t size, std::function<void()> done) override
    {
        return m_inner->SendLong(data, size, std::move(done));
    }
    void Reset() override { m_inner->Reset(); }

private:
    std::shared_ptr<CBoundedMidiBackend::CState> m_state;
    std::shared_ptr<IMidiOutputConnection> m_inner;
};
}

CBoundedMidiBackend::CBoundedMidiBackend(std::string systemName, std::unique_ptr<IMidiBackend> backend,
                                         std::chrono::milliseconds bound)
    : m_state(std::make_shared<CState>(std::move(systemName), std::move(backend), bound))
{
    // Not joined when stuck: the program must be able to end while a library call never returns.
    std::thread(&CState::Work, m_state).detach();
}

CBoundedMidiBackend::~CBoundedMidiBackend()
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->stopping = true;
    m_state->wake.notify_one();
    // A healthy system's backend is gone before this returns, as it would be without the thread.
    m_state->finished.wait_for(lock, m_state->bound, [this] { return m_state->ended; });
}

std::vector<CMidiPortEntry> CBoundedMidiBackend::GetInputPorts()
{
    return m_state->Call<std::vector<CMidiPortEntry>>([](IMidiBackend& backend) { return backend.GetInputPorts(); })
        .value_or(std::vector<CMidiPortEntry>());
}

std::vector<CMidiPortEntry> CBoundedMidiBackend::GetOutputPorts()
{
    return m_state->Call<std::vector<CMidiPortEntry>>([](IMidiBackend& backend) { return backend.GetOutputPorts(); })
        .value_or(std::vector<CMidiPortEntry>());
}

MMRESULT CBoundedMidiBackend::OpenInput(UINT deviceId, IMidiInputSink* sink,
                                        std::unique_ptr<IMidiInputConnection>& connection)
{
    auto gate = std::make_shared<CInputGate>(sink);
    std::optional<COpenedInput> opened =
        m_state->Call<COpenedInput>([deviceId, gate](IMidiBackend& backend) {
            std::unique_ptr<IMidiInputConnection> made;
            COpenedInput result;
            result.result = backend.OpenInput(deviceId, gate.get(), made);
            // The gate lives as long as the connection that calls it, however late it is closed.
            result.connection = std::shared_ptr<IMidiInputConnection>(made.release(), [gate](IMidiInputConnection* connection) {
                delete connection;
            });
            return result;
        });
    if (!opened)
        return MMSYSERR_NODRIVER;
    if (opened->result == MMSYSERR_NOERROR && opened->connection)
        connection = std::make_unique<CBoundedInputConnection>(m_state, gate, std::move(opened->connection));
    else
        m_state->Close(std::move(opened->connection));
    return opened->result;
}

MMRESULT CBoundedMidiBackend::OpenOutput(UINT deviceId, std::unique_ptr<IMidiOutputConnection>& connection)
{
    std::optional<COpenedOutput> opened = m_state->Call<COpenedOutput>([deviceId](IMidiBackend& backend) {
        std::unique_ptr<IMidiOutputConnection> made;
        COpenedOutput result;
        result.result = backend.OpenOutput(deviceId, made);
        result.connection = std::move(made);
        return result;
    });
    if (!opened)
        return MMSYSERR_NODRIVER;
    if (opened->result == MMSYSERR_NOERROR && opened->connection)
        connection = std::make_unique<CBoundedOutputConnection>(m_state, std::move(opened->connection));
    else
        m_state->Close(std::move(opened->connection));
    return opened->result;
}

std::string CBoundedMidiBackend::GetProblem()
{
    std::optional<std::string> problem =
        m_state->Call<std::string>([](IMidiBackend& backend) { return backend.GetProblem(); });
    if (problem)
        return *problem;
    return "The MIDI system " + m_state->name + " does not answer, so its MIDI devices are not listed.";
}

void CBoundedMidiBackend::CloseIdleClients()
{
    m_state->Call<bool>([](IMidiBackend& backend) {
        backend.CloseIdleClients();
        return true;
    });
}

std::vector<std::string> CBoundedMidiBackend::TakeSystemsNotAnswering()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->toTell)
        return {};
    m_state->toTell = false;
    return {m_state->name};
}

bool CBoundedMidiBackend::IsNotAnswering() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->notAnswering;
}
