#pragma once
// Starting a whole program until its first picture is on the screen: the programs print "milestone
// main window painted" when Q9_MILESTONES is set (the Qt peers print it always) once the
// first frames of the main window and of every window showing with it (a start's message box)
// have been handed to the window system and the program waits for input. With Q9_MILESTONES=stop
// each program (the peers alike) then stops itself, so the deferred work a program starts after its
// picture is not counted; the process is ended, and what the system kept of it (its processor
// time, every thread and every child it waited for, and its peak resident memory) is collected
// with it.
//
// A start has two settings, both given to the peer and to ours alike:
// - the home: warm (one scratch home kept for every run, as on a user's second and later starts)
//   or new (a fresh one for each run: no settings, no user data, no desktop entries yet);
// - the display: Qt's offscreen platform, or a real X display through xcb (the DISPLAY the
//   benchmark was started with, else an Xvfb server it starts for itself).
#include "benchmarks/support/PairedRounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Bench
{
// A scratch home: settings, user data and the single-instance channel. The runtime folder exists
// from the start, as the session makes it before any program runs; the others are left to the
// programs.
class CScratchHome
{
public:
    CScratchHome()
    {
        char pattern[] = "/tmp/q9bench-XXXXXX";
        m_path = mkdtemp(pattern) ? pattern : "";
        std::error_code error;
        if (!m_path.empty())
        {
            std::filesystem::create_directories(m_path + "/runtime", error);
            std::filesystem::permissions(m_path + "/runtime", std::filesystem::perms::owner_all, error);
        }
    }
    ~CScratchHome()
    {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    CScratchHome(const CScratchHome&) = delete;
    CScratchHome& operator=(const CScratchHome&) = delete;

    bool Exists() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

    // The warm home of the benchmark program, made on first use and kept for every run.
    static CScratchHome& Get()
    {
        static CScratchHome home;
        return home;
    }

private:
    std::string m_path;
};

// An X display for the xcb runs: the benchmark's own DISPLAY when it has one, else an Xvfb server
// started on a free display number for the benchmark's lifetime. Empty when neither is there.
class CXDisplay
{
public:
    static const std::string& Get()
    {
        static CXDisplay display;
        return display.m_name;
    }

    CXDisplay(const CXDisplay&) = delete;
    CXDisplay& operator=(const CXDisplay&) = delete;

private:
    CXDisplay()
    {
        if (const char* given = std::getenv("DISPLAY"); given && *given)
        {
            m_name = given;
            return;
        }
        StartXvfb();
    }
    ~CXDisplay()
    {
        if (m_server > 0)
        {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }

    // Xvfb picks the number itself and writes it to the descriptor it is given (-displayfd).
    void StartXvfb()
    {
        int number[2];
        if (pipe2(number, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, number[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
        const int spawned = posix_spawnp(&m_server, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(number[1]);
        if (spawned != 0)
            m_server = -1;
        std::string digits;
        pollfd watch{number[0], POLLIN, 0};
        while (m_server > 0 && poll(&watch, 1, 10000) > 0)
        {
            char c = 0;
            if (read(number[0], &c, 1) != 1 || c == '\n')
                break;
            digits += c;
        }
        close(number[0]);
        if (!digits.empty())
            m_name = ":" + digits;
        else if (m_server > 0)
        {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
            m_server = -1;
        }
    }

    std::string m_name;
    pid_t m_server = -1;
};

struct CStartSettings
{
    bool newHome = false;   // a fresh home for each run instead of the one warm home
    bool xcb = false;       // a real X display instead of Qt's offscreen platform

    // From a benchmark's two arguments: (new home, xcb), each 0 or 1.
    static CStartSettings FromArguments(const benchmark::State& state)
    {
        return CStartSettings{state.range(0) != 0, state.range(1) != 0};
    }
};

// Registers the four settings as arguments "new_home" and "xcb" of a start benchmark.
inline void AllStartSettings(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"new_home", "xcb"});
    for (const int xcb : {0, 1})
        for (const int newHome : {0, 1})
            benchmark->Args({newHome, xcb});
}

struct CProgramRun
{
    // From the start of the process to its first picture's milestone; negative when it never came.
    double secondsToFirstPicture = -1;
    // The process's processor time (user and system) up to the moment it was ended, just after
    // its milestone line; negative when unknown.
    double processorSeconds = -1;
    // The process's peak resident set over its whole life, in KiB; negative when unknown.
    double peakResidentKiB = -1;

    bool Succeeded() const { return secondsToFirstPicture >= 0 && processorSeconds >= 0 && peakResidentKiB >= 0; }
};

// The benchmark's environment with the home, the display and the milestones of one run.
inline std::vector<std::string> RunEnvironment(const std::string& home, bool xcb)
{
    const char* replaced[] = {"QT_QPA_PLATFORM=", "DISPLAY=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=",
                              "Q9_MILESTONES="};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
    {
        const bool replace = std::any_of(std::begin(replaced), std::end(replaced), [entry](const char* name) {
            return std::strncmp(*entry, name, std::strlen(name)) == 0;
        });
        if (!replace)
            environment.emplace_back(*entry);
    }
    environment.push_back(std::string("QT_QPA_PLATFORM=") + (xcb ? "xcb" : "offscreen"));
    if (xcb)
        environment.push_back("DISPLAY=" + CXDisplay::Get());
    environment.push_back("XDG_CONFIG_HOME=" + home + "/config");
    environment.push_back("XDG_DATA_HOME=" + home + "/data");
    environment.push_back("XDG_RUNTIME_DIR=" + home + "/runtime");
    // Each program stops itself at its first picture, so what follows it is not counted.
    environment.push_back("Q9_MILESTONES=stop");
    return environment;
}

// Starts the program and waits (at most 30 s) for its first picture.
inline CProgramRun RunUntilFirstPicture(const std::string& program, const CStartSettings& settings = {})
{
    using Clock = std::chrono::steady_clock;
    CProgramRun run;
    if (settings.xcb && CXDisplay::Get().empty())
        return run;
    CScratchHome& warm = CScratchHome::Get();
    std::unique_ptr<CScratchHome> fresh;
    if (settings.newHome)
        fresh = std::make_unique<CScratchHome>();
    const CScratchHome& home = fresh ? *fresh : warm;
    if (!home.Exists())
        return run;
    const std::vector<std::string> environment = RunEnvironment(home.Path(), settings.xcb);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned == 0)
    {
        const std::string expected = "milestone main window painted\n";
        std::string got;
        pollfd watch{out[0], POLLIN, 0};
        while (got.find(expected) == std::string::npos && poll(&watch, 1, 30000) > 0)
        {
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        if (got.find(expected) != std::string::npos)
            run.secondsToFirstPicture = std::chrono::duration<double>(Clock::now() - start).count();
        kill(pid, SIGKILL);
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid)
        {
            const auto seconds = [](const timeval& t) {
                return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
            };
            run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
            run.peakResidentKiB = static_cast<double>(usage.ru_maxrss);
        }
    }
    close(out[0]);
    return run;
}

// A line with a bound is held to it; one without (0) is a reference line: the table prints its
// ratio for reading the others and holds it to nothing.
inline void PutBoundOrReference(benchmark::State& state, double bound)
{
    if (bound != 0)
        state.counters["bound"] = bound;
    else
        state.counters["reference"] = 1;
}

// The smallest and the middle of the figures (the upper middle for an even count); 0 for none.
struct CMinMedian
{
    double min = 0;
    double median = 0;
};

inline CMinMedian MinAndMedian(std::vector<double> figures)
{
    if (figures.empty())
        return {};
    std::sort(figures.begin(), figures.end());
    return {figures.front(), figures[figures.size() / 2]};
}

// Starts the peer program, then ours, once per iteration (warm home, offscreen), and puts on the
// benchmark's line the minimum and median of a figure of each run (`<name>_min`, `<name>_median`)
// and of their ratio in each round, beside `bound` (a reference line when 0). `figure` takes a run
// and gives its figure; the iteration time is our start.
template <typename TFigure>
void CompareProgramRuns(benchmark::State& state, const std::string& ours, const std::string& ourName,
                        const std::string& peer, const std::string& peerName, TFigure&& figure, double bound = 0)
{
    std::vector<double> ourFigures;
    std::vector<double> peerFigures;
    CRatios ratios;
    for (auto _ : state)
    {
        const CProgramRun peerRun = RunUntilFirstPicture(peer);
        const CProgramRun ourRun = RunUntilFirstPicture(ours);
        if (!ourRun.Succeeded() || !peerRun.Succeeded())
        {
            state.SkipWithError("a program did not paint its first picture");
            return;
        }
        state.SetIterationTime(ourRun.secondsToFirstPicture);
        ourFigures.push_back(figure(ourRun));
        peerFigures.push_back(figure(peerRun));
        ratios.Add(ourFigures.back(), peerFigures.back());
    }
    const CMinMedian ourFigure = MinAndMedian(ourFigures);
    const CMinMedian peerFigure = MinAndMedian(peerFigures);
    state.counters[ourName + "_min"] = ourFigure.min;
    state.counters[ourName + "_median"] = ourFigure.median;
    state.counters[peerName + "_min"] = peerFigure.min;
    state.counters[peerName + "_median"] = peerFigure.median;
    ratios.Report(state, bound);
    PutBoundOrReference(state, bound);
}

// A program's start beside the peer's, both clocks at once, with the given home and display: each
// round starts the peer, then ours, and the benchmark's line gets the minimum and median over the
// rounds of each program's wall time and processor time to its first picture
// (`<name>_wall_ms_min`, `<name>_cpu_ms_median`, ...) and of the two ratios of each round
// (`wall_ratio_min`, `cpu_ratio_median`, ...), beside the bound (a reference line when 0). The xcb
// settings are skipped when there is no X display and no Xvfb to start.
inline void CompareProgramStarts(benchmark::State& state, const std::string& ours, const std::string& ourName,
                                 const std::string& peer, const std::string& peerName, double bound,
                                 const CStartSettings& settings = {})
{
    if (settings.xcb && CXDisplay::Get().empty())
    {
        state.SkipWithError("no X display: DISPLAY is not set and Xvfb could not be started");
        return;
    }
    std::vector<double> ourWall, ourProcessor, peerWall, peerProcessor, wallRatios, processorRatios;
    // One round that is not counted: the first start of each program fills the page cache and,
    // for ours in the warm home, makes its settings and user folders there.
    if (!RunUntilFirstPicture(peer, settings).Succeeded() || !RunUntilFirstPicture(ours, settings).Succeeded())
    {
        state.SkipWithError("a program did not paint its first picture");
        return;
    }
    for (auto _ : state)
    {
        const CProgramRun peerRun = RunUntilFirstPicture(peer, settings);
        const CProgramRun ourRun = RunUntilFirstPicture(ours, settings);
        if (!ourRun.Succeeded() || !peerRun.Succeeded() || peerRun.processorSeconds <= 0)
        {
            state.SkipWithError("a program did not paint its first picture");
            return;
        }
        state.SetIterationTime(ourRun.secondsToFirstPicture);
        ourWall.push_back(ourRun.secondsToFirstPicture * 1000);
        peerWall.push_back(peerRun.secondsToFirstPicture * 1000);
        ourProcessor.push_back(ourRun.processorSeconds * 1000);
        peerProcessor.push_back(peerRun.processorSeconds * 1000);
        wallRatios.push_back(ourRun.secondsToFirstPicture / peerRun.secondsToFirstPicture);
        processorRatios.push_back(ourRun.processorSeconds / peerRun.processorSeconds);
    }
    const auto put = [&state](const std::string& name, const std::vector<double>& figures) {
        const CMinMedian figure = MinAndMedian(figures);
        state.counters[name + "_min"] = figure.min;
        state.counters[name + "_median"] = figure.median;
    };
    put(ourName + "_wall_ms", ourWall);
    put(ourName + "_cpu_ms", ourProcessor);
    put(peerName + "_wall_ms", peerWall);
    put(peerName + "_cpu_ms", peerProcessor);
    put("wall_ratio", wallRatios);
    put("cpu_ratio", processorRatios);
    PutBoundOrReference(state, bound);
}
}
