// The floor of the start benchmarks: the minimal Qt Widgets program with a menu bar of one menu and
// a line of text, beside the same program with an empty window. The first text a process shows
// reads the font configuration, lists the fonts, opens a font engine and loads its glyphs; the
// empty window pays none of that. The lines are references (no bound): they say how much of each
// program's figure beside the empty window any program that shows text pays
// (benchmarks/support/ProgramStart.h starts both the same way).
#include "benchmarks/support/BuiltPrograms.h"
#include "benchmarks/support/ProgramStart.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_QtWindowWithMenuStartBesideMinimalQtWindow(benchmark::State& state)
{
    Bench::CompareProgramStarts(state, Bench::MinimalQtWindowWithMenu(), "qt_menu_window", Bench::MinimalQtWindow(),
                                "qt_window", 0, Bench::CStartSettings::FromArguments(state));
}

void BM_QtWindowWithMenuPeakMemoryBesideMinimalQtWindow(benchmark::State& state)
{
    Bench::CompareProgramRuns(state, Bench::MinimalQtWindowWithMenu(), "qt_menu_window_MiB", Bench::MinimalQtWindow(),
                              "qt_window_MiB", [](const Bench::CProgramRun& run) { return run.peakResidentKiB / 1024; });
}
}

BENCHMARK(BM_QtWindowWithMenuStartBesideMinimalQtWindow)->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_QtWindowWithMenuPeakMemoryBesideMinimalQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
