/*
 * Starts a program with its standard input and output joined to pipes, so a test can write lines
 * to it, read its lines and wait for its end, each wait bounded by poll. The constructor forks and
 * execs. ReadLine splits the output into lines through m_pending, and Wait fills the same buffer
 * while draining output to its end, so lines printed before the exit stay readable afterwards.
 * Wait, Kill and the destructor share m_exited, so the child is reaped at most once.
 */
#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Whether `fd` has something to read (or has ended) within the bound; a signal that interrupts
// the wait does not end it.
bool WaitReadable(int fd, int boundMs)
{
    // The deadline is fixed once, so a poll interrupted by a signal resumes with only the time
    // left. A negative remainder becomes 0, a poll that returns at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd watch{fd, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready > 0)
            return true;
        // errno is only consulted when poll returned -1; a time-out or any other failure counts as
        // nothing to read.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}
}

CChildProcess::CChildProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec, so that no other child inherits these ends and keeps a pipe open.
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return;
    if (pipe2(fromChild, O_CLOEXEC) != 0)
    {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    std::vector<std::string> copies;
    copies.push_back(program);
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // In the child, dup2 gives copies without close-on-exec, so only descriptors 0 and 1 survive
    // execv; exit code 127 is what Wait reports when execv fails.
    m_pid = fork();
    if (m_pid == 0)
    {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent closes the child's ends, so its read end reaches end of file once the child
    // closes its output.
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
}

CChildProcess::~CChildProcess()
{
    if (m_pid > 0 && !m_exited)
        Kill();
    if (m_in >= 0)
        close(m_in);
    if (m_out >= 0)
        close(m_out);
}

std::string CChildProcess::ReadLine(int boundMs)
{
    for (;;)
    {
        // Only complete lines are returned: pending "ok\nhal" yields "ok" and keeps "hal" for a
        // later call.
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos)
        {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        // Each read waits up to the full bound again, so a line arriving in pieces can take longer
        // than boundMs in all.
        if (m_out < 0 || !WaitReadable(m_out, boundMs))
            return "<none>";
        char buffer[256];
        const ssize_t got = read(m_out, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is end of file; a read error other than EINTR is treated alike.
        if (got <= 0)
        {
            m_outputEnded = true;
            return "<none>";
        }
        m_pending.append(buffer, static_cast<size_t>(got));
    }
}

bool CChildProcess::WriteLine(const std::string& line)
{
    const std::string text = line + "\n";
    return m_in >= 0 && write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int CChildProcess::Wait(int boundMs)
{
    if (m_pid <= 0)
        return -1;
    if (m_exited)
        return m_status;
    // The program's output closes when it ends; read what it still printed until then.
    for (;;)
    {
        // Reading until end of file keeps the child from blocking on a full pipe while the test
        // waits for it to exit.
        if (!WaitReadable(m_out, boundMs))
            return -1;
        char buffer[256];
        const ssize_t got = read(m_out, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        m_pending.append(buffer, static_cast<size_t>(got));
    }
    m_outputEnded = true;
    int status = 0;
    pid_t ended = -1;
    do
        ended = waitpid(m_pid, &status, 0);
    while (ended < 0 && errno == EINTR);
    if (ended != m_pid)
        return -1;
    m_exited = true;
    // A program ended by a signal, e.g. SIGKILL (9), gives 137.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_status;
}

void CChildProcess::Kill()
{
    if (m_pid <= 0 || m_exited)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_exited = true;
}

bool CChildProcess::Terminate()
{
    return m_pid > 0 && !m_exited && kill(m_pid, SIGTERM) == 0;
}

std::string CChildProcess::Stacks() const
{
    if (m_pid <= 0 || m_exited)
        return "the program has ended";
    const std::string pid = std::to_string(m_pid);
    // Only the State and Threads lines are kept; none means the /proc entry is gone.
    std::ifstream status("/proc/" + pid + "/status");
    std::string text;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("State:", 0) == 0 || line.rfind("Threads:", 0) == 0)
            text += line + "\n";
    if (text.empty())
        return "the program is gone";
    // Bounded: a debugger that cannot attach must not hold the test past its own time-out.
    const std::string command = "command -v gdb >/dev/null && timeout -k 5 60 gdb -batch -nx -p " + pid +
                                " -ex 'thread apply all bt' 2>&1 | grep -E '^(Thread|#)'";
    // grep keeps just thread headers and frame lines; without gdb the command prints nothing,
    // leaving only the /proc lines.
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}
