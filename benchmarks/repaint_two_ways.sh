#!/usr/bin/env bash
# The panel repaint benchmark (bench_panel_repaint) measured two independent ways, which must agree:
#   time          the median of its paired rounds' processor-time ratios, ours over the Qt
#                 widget's, as ratio_table.sh reads it: what the machine spent, so a busy
#                 neighbour and the caches move it;
#   instructions  the instructions each side's repaint ran, counted by callgrind over the same
#                 rounds (the two repaint functions are collected by name): blind to load and
#                 timing, but to memory speed as well.
# One line per panel (over a background bitmap, over none), with both ratios, their difference
# and the bound both stay under; a line whose ratios differ by more than 0.2, or either passes the
# bound, is marked. The callgrind run takes about a quarter of a minute a panel.
#   benchmarks/repaint_two_ways.sh [BENCHMARK_FOLDER]   (default: build/benchmarks)
set -uo pipefail

folder=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/benchmarks"}
program="$folder/bench_panel_repaint"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
bound=1.2
agree=0.2
if [ ! -x "$program" ]; then
    echo "missing: $program (build with -DQ9_BUILD_BENCHMARKS=ON)" >&2
    exit 1
fi
if ! command -v valgrind >/dev/null || ! command -v callgrind_annotate >/dev/null; then
    echo "valgrind (callgrind) is needed for the instruction counts" >&2
    exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The inclusive instruction count of the function whose name holds $1, from callgrind file $2.
instructions() {
    callgrind_annotate --inclusive=yes "$2" 2>/dev/null | grep -F "::$1(" | head -1 | awk '{gsub(",", "", $1); print $1}'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-14s %8s %13s %6s %6s\n' panel time instructions diff bound
over=0
for background in 1 0; do
    filter="background:$background/"
    line=$("$program" --benchmark_filter="$filter" 2>/dev/null | grep -F "background:$background/")
    time=$(grep -oP '(?<![a-z_])ratio_median=[0-9.e+-]+' <<<"$line" | cut -d= -f2)
    valgrind --tool=callgrind --callgrind-out-file="$out/$background.cg" --collect-atstart=no \
        --toggle-collect='*RepaintOurPanel*' --toggle-collect='*RepaintPeerPanel*' \
        "$program" --benchmark_filter="$filter" >/dev/null 2>&1
    ours=$(instructions RepaintOurPanel "$out/$background.cg")
    peer=$(instructions RepaintPeerPanel "$out/$background.cg")
    if [ -z "$time" ] || [ -z "$ours" ] || [ -z "$peer" ] || [ "$peer" = 0 ]; then
        echo "background:$background  failed"
        over=1
        continue
    fi
    count=$(awk -v o="$ours" -v p="$peer" 'BEGIN { printf "%.3f", o / p }')
    diff=$(awk -v t="$time" -v c="$count" 'BEGIN { d = t - c; printf "%.3f", d < 0 ? -d : d }')
    mark=$(awk -v t="$time" -v c="$count" -v d="$diff" -v b="$bound" -v a="$agree" \
        'BEGIN { if (d > a) print "  disagree"; else if (t > b || c > b) print "  OVER" }')
    [ -z "$mark" ] || over=1
    printf '%-14s %8.3f %13s %6s %6s%s\n' "background:$background" "$time" "$count" "$diff" "$bound" "$mark"
done
exit $over
