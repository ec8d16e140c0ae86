// The editor started as a whole process beside a minimal Qt Widgets program that opens one window
// (benchmarks/support/ProgramStart.h starts both the same way).
//
// Start-up: time from process start to the main panel painted (with any message box of the start),
// with the bundled script when the build has placed it beside the program, else a small fixture
// script. Each run starts a fresh process and waits for its "milestone main window painted" line;
// the process is then ended at once. Both wall and processor time are measured, paired with the peer in each round; the
// counters give the minimum and median of each and of the ratios, beside the bound (1.5). It runs
// in a warm home and in a new one (a first start), offscreen and on an X display (xcb: DISPLAY,
// else an Xvfb of its own; skipped when there is neither).
//
// Memory: the peak resident memory of the editor with the bundled script, up to its first picture,
// beside the peer's.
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

// Wall and processor time to the first picture, the editor beside the peer in each round; the
// iteration time is the editor's wall time (benchmarks/support/ProgramStart.h).
void BM_EditorStartBesideMinimalQtWindow(benchmark::State& state)
{
    Bench::CompareProgramStarts(state, EditorProgram(), "editor", Bench::MinimalQtWindow(), "qt_window", 1.5,
                                Bench::CStartSettings::FromArguments(state));
}

// Peak resident memory, in MiB, of the editor on its bundled script and of the peer, with the
// ratio of each round's two figures. The iteration time is the editor's start, for the record only.
void BM_EditorPeakMemoryBesideMinimalQtWindow(benchmark::State& state)
{
    if (!HasBundledScript())
    {
        state.SkipWithError("the bundled script is not beside the editor program");
        return;
    }
    Bench::CompareProgramRuns(state, Bench::BuiltEditor(), "editor_MiB", Bench::MinimalQtWindow(), "qt_window_MiB",
                              [](const Bench::CProgramRun& run) { return run.peakResidentKiB / 1024; }, 1.5);
}

// The editor beside the peer that shows a menu bar and a line of text: what the editor's start and
// memory cost beyond the least any program that shows text pays (reference lines, no bound).
void BM_EditorStartBesideQtWindowWithMenu(benchmark::State& state)
{
    Bench::CompareProgramStarts(state, EditorProgram(), "editor", Bench::MinimalQtWindowWithMenu(), "qt_menu_window",
                                0, Bench::CStartSettings::FromArguments(state));
}

void BM_EditorPeakMemoryBesideQtWindowWithMenu(benchmark::State& state)
{
    if (!HasBundledScript())
    {
        state.SkipWithError("the bundled script is not beside the editor program");
        return;
    }
    Bench::CompareProgramRuns(state, Bench::BuiltEditor(), "editor_MiB", Bench::MinimalQtWindowWithMenu(),
                              "qt_menu_window_MiB", [](const Bench::CProgramRun& run) { return run.peakResidentKiB / 1024; });
}
}

BENCHMARK(BM_EditorStartBesideMinimalQtWindow)->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_EditorPeakMemoryBesideMinimalQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EditorStartBesideQtWindowWithMenu)->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_EditorPeakMemoryBesideQtWindowWithMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
