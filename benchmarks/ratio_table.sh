#!/usr/bin/env bash
# Runs every benchmark that holds a program against a peer or a limit in the same run and prints
# one row per measure: the median of its paired rounds' ratios (ours over the peer's), the
# smallest, the bound the median must stay under (marked "over" when it does not) and the load
# average over the last minute before and after the benchmark program ran.
#   benchmarks/ratio_table.sh [BENCHMARK_FOLDER]   (default: build/benchmarks)
# The start rows hold each program against a peer that shows the same kind of first picture
# written plainly in Qt Widgets (its menus, its main panel's picture and labels or its list, tool
# bar and status bar, the editor's first-start warning), on processor time ("cpu") and on wall
# time ("wall") alike, and its peak memory. Reference rows ("ref") have no bound: each program
# beside a minimal Qt program with an empty window and beside one with a menu bar and a line of
# text, and that text floor beside the empty window; no program that shows text can come near the
# empty window, so they are there for reading, not for holding.
# Processor time moves less than wall time on a busy machine; both still move, and the wall rows
# most. Run it on a quiet machine, more than once.
set -uo pipefail

folder=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/benchmarks"}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# benchmark program, then its filter
runs=(
    bench_text_floor .
    bench_editor_start 'StartBeside|PeakMemory'
    bench_librarian_start 'StartBeside|PeakMemory'
    bench_midi_io 'ValueChange|WaitForRequested'
    bench_model 'Against|ManyRoots'
    bench_panel_repaint .
    bench_script Against
    bench_midi Against
    bench_librarian Against
)

# A counter of a benchmark's line. One whose name merely ends the same way (of_limit_median) is
# not it.
counter() { grep -oP "(?<![a-z_])$1=[0-9.e+-]+" <<<"$2" | head -1 | cut -d= -f2; }

# One row of the table: a measure, its median and smallest ratio, and its bound (empty for a
# reference line, held to nothing). A row without a median, or with one at or over its bound, is
# marked and makes the table end with status 1.
row() {
    local name=$1 median=$2 minimum=$3 bound=$4
    if [ -z "$bound" ]; then
        printf '%-72s %8.3g %8.3g %6s  %s\n' "$name" "${median:-0}" "${minimum:-0}" "ref" "$load"
        return
    fi
    local mark=""
    if [ -z "$median" ] || awk -v m="$median" -v b="$bound" 'BEGIN { exit !(m >= b) }'; then
        mark="  over"
        over=1
    fi
    printf '%-72s %8.3g %8.3g %6s  %s%s\n' "$name" "${median:-0}" "${minimum:-0}" "$bound" "$load" "$mark"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-72s %8s %8s %6s  %s\n' measure median min bound load
over=0
for ((i = 0; i < ${#runs[@]}; i += 2)); do
    program="$folder/${runs[i]}"
    if [ ! -x "$program" ]; then
        echo "missing: $program (build the project first)" >&2
        over=1
        continue
    fi
    # Read in full first: a program that stops part-way leaves lines out, and its status says so.
    before=$(cut -d' ' -f1 /proc/loadavg)
    lines=$("$program" --benchmark_filter="${runs[i + 1]}" 2>/dev/null)
    status=$?
    load="$before-$(cut -d' ' -f1 /proc/loadavg)"
    if [ $status -ne 0 ]; then
        echo "${runs[i]}: ended with status $status  failed"
        over=1
    fi
    while IFS= read -r line; do
        if [[ "$line" == *"ERROR OCCURRED"* ]]; then
            echo "${line%% *}: ${line#*ERROR OCCURRED: }  failed"
            over=1
            continue
        fi
        bound=$(counter bound "$line")
        reference=$(counter reference "$line")
        [ -n "$bound" ] || [ -n "$reference" ] || continue
        name=${line%% *}
        name=${name%/iterations:*}
        # A start line carries two ratios, processor and wall time, each held to the bound on a
        # row of its own; every other line carries one.
        if [ -n "$(counter cpu_ratio_median "$line")" ]; then
            row "$name cpu" "$(counter cpu_ratio_median "$line")" "$(counter cpu_ratio_min "$line")" "$bound"
            row "$name wall" "$(counter wall_ratio_median "$line")" "$(counter wall_ratio_min "$line")" "$bound"
        else
            row "$name" "$(counter ratio_median "$line")" "$(counter ratio_min "$line")" "$bound"
        fi
    done <<<"$lines"
done
exit $over
