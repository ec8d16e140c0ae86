// The editor started as a whole process beside its peer: the same kind of first picture written
// plainly in Qt Widgets (EditorPeerMain.cpp: the editor's menus, the main panel's picture with
// labels, the first start's warning). benchmarks/support/ProgramStart.h starts both the same way.
//
// Start-up: time from process start to the main panel painted (with any message box of the start),
// with the bundled script when the build has placed it beside the program, else a small fixture
// script. Each run starts a fresh process and waits for its "milestone main window painted" line;
// the process is then ended at once. Both wall and processor time are measured, paired with the
// peer in each round; the counters give the minimum and median of each and of the ratios, and both
// ratios are held to the bound (1.1). It runs in a warm home and in a new one (a first start),
// offscreen and on an X display (xcb: DISPLAY, else an Xvfb of its own; skipped when there is
// neither).
//
// Memory: the peak resident memory of the editor with the bundled script, up to its first picture,
// beside the peer's (bound 1.1).
//
// The same figures beside the minimal Qt Widgets program (an empty window) and beside the one with
// a menu bar and a line of text are reference lines without a bound: how far above the least any
// program pays the editor and its peer both stand.
#include "benchmarks/support/BuiltPrograms.h"
#include "benchmarks/support/ProgramStart.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

// True when the build has placed the bundled script beside the editor program.
bool HasBundledScript()
{
    return fs::exists(fs::path(Bench::BuiltEditor()).parent_path() / "Script" / "Q9EE" / "Script.xml");
}

// The editor program to start: the built one when its script is beside it, else a copy beside the
// fixture script.
std::string EditorProgram()
{
    static const std::string program = [] {
        const fs::path built(Bench::BuiltEditor());
        if (HasBundledScript())
            return built.string();
        const fs::path folder = fs::path(Bench::CScratchHome::Get().Path()) / "program";
        std::error_code error;
        fs::create_directories(folder / "Script" / "Q9EE", error);
        fs::copy_file(built, folder / "q9ee", fs::copy_options::overwrite_existing, error);
        fs::copy_file(Bench::EditorFixtureScript(), folder / "Script" / "Q9EE" / "Script.xml",
                      fs::copy_options::overwrite_existing, error);
        return (folder / "q9ee").string();
    }();
    return program;
}

// Wall and processor time to the first picture, the editor beside a peer in each round; the
// iteration time is the editor's wall time.
void BM_EditorStartBeside(benchmark::State& state, std::string (*peer)(), const std::string& peerName, double bound)
{
    Bench::CompareProgramStarts(state, EditorProgram(), "editor", peer(), peerName, bound,
                                Bench::CStartSettings::FromArguments(state));
}

// Peak resident memory, in MiB, of the editor on its bundled script and of a peer, with the ratio of
// each round's two figures. The iteration time is the editor's start, for the record only.
void BM_EditorPeakMemoryBeside(benchmark::State& state, std::string (*peer)(), const std::string& peerName, double bound)
{
    if (!HasBundledScript())
    {
        state.SkipWithError("the bundled script is not beside the editor program");
        return;
    }
    Bench::CompareProgramRuns(state, Bench::BuiltEditor(), "editor_MiB", peer(), peerName + "_MiB",
                              [](const Bench::CProgramRun& run) { return run.peakResidentKiB / 1024; }, bound);
}
}

// Each program's peer holds the bound on both clocks and on memory; the minimal programs are
// reference lines.
BENCHMARK_CAPTURE(BM_EditorStartBeside, Peer, &Bench::EditorPeer, "peer", 1.1)
    ->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK_CAPTURE(BM_EditorPeakMemoryBeside, Peer, &Bench::EditorPeer, "peer", 1.1)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_EditorStartBeside, MinimalQtWindow, &Bench::MinimalQtWindow, "qt_window", 0)
    ->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_EditorPeakMemoryBeside, MinimalQtWindow, &Bench::MinimalQtWindow, "qt_window", 0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_EditorStartBeside, QtWindowWithMenu, &Bench::MinimalQtWindowWithMenu, "qt_menu_window", 0)
    ->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_EditorPeakMemoryBeside, QtWindowWithMenu, &Bench::MinimalQtWindowWithMenu, "qt_menu_window", 0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
