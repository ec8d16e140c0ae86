// Start of the librarian: wall and processor time from process start to its first picture (its
// main window painted with its image window in it, and any message box of the start), beside a
// minimal Qt Widgets program that opens one window, to its own first paint. The two alternate, a
// fresh process each, ended as soon as the picture is there (benchmarks/support/ProgramStart.h).
// The iteration time is the librarian's wall time; the counters give each program's minimum and
// median on both clocks and the ratios of each round's figures, beside the bound (1.5). It runs in a warm home
// and in a new one (a first start), offscreen and on an X display (xcb: DISPLAY, else an Xvfb of
// its own; skipped when there is neither).
#include "benchmarks/support/BuiltPrograms.h"
#include "benchmarks/support/ProgramStart.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_LibrarianStartBesideMinimalQtWindow(benchmark::State& state)
{
    Bench::CompareProgramStarts(state, Bench::BuiltLibrarian(), "librarian", Bench::MinimalQtWindow(), "qt_window", 1.5,
                                Bench::CStartSettings::FromArguments(state));
}

// Peak resident memory, in MiB, of the librarian up to its first picture and of the peer up to
// its own, with the ratio of each round's two figures (bound 1.5).
void BM_LibrarianPeakMemoryBesideMinimalQtWindow(benchmark::State& state)
{
    Bench::CompareProgramRuns(state, Bench::BuiltLibrarian(), "librarian_MiB", Bench::MinimalQtWindow(), "qt_window_MiB",
                              [](const Bench::CProgramRun& run) { return run.peakResidentKiB / 1024; }, 1.5);
}

// The librarian beside the peer that shows a menu bar and a line of text: what its start and
// memory cost beyond the least any program that shows text pays (reference lines, no bound).
void BM_LibrarianStartBesideQtWindowWithMenu(benchmark::State& state)
{
    Bench::CompareProgramStarts(state, Bench::BuiltLibrarian(), "librarian", Bench::MinimalQtWindowWithMenu(),
                                "qt_menu_window", 0, Bench::CStartSettings::FromArguments(state));
}

void BM_LibrarianPeakMemoryBesideQtWindowWithMenu(benchmark::State& state)
{
    Bench::CompareProgramRuns(state, Bench::BuiltLibrarian(), "librarian_MiB", Bench::MinimalQtWindowWithMenu(),
                              "qt_menu_window_MiB", [](const Bench::CProgramRun& run) { return run.peakResidentKiB / 1024; });
}
}

BENCHMARK(BM_LibrarianStartBesideMinimalQtWindow)->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_LibrarianPeakMemoryBesideMinimalQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LibrarianStartBesideQtWindowWithMenu)->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_LibrarianPeakMemoryBesideQtWindowWithMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
