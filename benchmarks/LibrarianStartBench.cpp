// The librarian started as a whole process beside its peer: the same kind of first picture written
// plainly in Qt Widgets (LibrarianPeerMain.cpp: the librarian's menus, tool bar and status bar, and
// the image's window with its list of patches). benchmarks/support/ProgramStart.h starts both the
// same way.
//
// Start-up: wall and processor time from process start to the first picture (the main window
// painted with its image window in it, and any message box of the start). The two alternate, a
// fresh process each, ended as soon as the picture is there. The iteration time is the librarian's
// wall time; the counters give each program's minimum and median on both clocks and the ratios of
// each round's figures, and both ratios are held to the bound (1.1). It runs in a warm home and in
// a new one (a first start), offscreen and on an X display (xcb: DISPLAY, else an Xvfb of its own;
// skipped when there is neither).
//
// Memory: the peak resident memory up to the first picture, beside the peer's (bound 1.1).
//
// The same figures beside the minimal Qt Widgets program (an empty window) and beside the one with
// a menu bar and a line of text are reference lines without a bound.
#include "benchmarks/support/BuiltPrograms.h"
#include "benchmarks/support/ProgramStart.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
void BM_LibrarianStartBeside(benchmark::State& state, std::string (*peer)(), const std::string& peerName, double bound)
{
    Bench::CompareProgramStarts(state, Bench::BuiltLibrarian(), "librarian", peer(), peerName, bound,
                                Bench::CStartSettings::FromArguments(state));
}

// Peak resident memory, in MiB, of the librarian and of a peer up to their first pictures, with the
// ratio of each round's two figures.
void BM_LibrarianPeakMemoryBeside(benchmark::State& state, std::string (*peer)(), const std::string& peerName, double bound)
{
    Bench::CompareProgramRuns(state, Bench::BuiltLibrarian(), "librarian_MiB", peer(), peerName + "_MiB",
                              [](const Bench::CProgramRun& run) { return run.peakResidentKiB / 1024; }, bound);
}
}

// Each program's peer holds the bound on both clocks and on memory; the minimal programs are
// reference lines.
BENCHMARK_CAPTURE(BM_LibrarianStartBeside, Peer, &Bench::LibrarianPeer, "peer", 1.1)
    ->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK_CAPTURE(BM_LibrarianPeakMemoryBeside, Peer, &Bench::LibrarianPeer, "peer", 1.1)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_LibrarianStartBeside, MinimalQtWindow, &Bench::MinimalQtWindow, "qt_window", 0)
    ->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_LibrarianPeakMemoryBeside, MinimalQtWindow, &Bench::MinimalQtWindow, "qt_window", 0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LibrarianStartBeside, QtWindowWithMenu, &Bench::MinimalQtWindowWithMenu, "qt_menu_window", 0)
    ->Apply(Bench::AllStartSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_LibrarianPeakMemoryBeside, QtWindowWithMenu, &Bench::MinimalQtWindowWithMenu, "qt_menu_window", 0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
