#!/usr/bin/env bash
# Runs every benchmark that holds a program against a peer or a limit in the same run and prints
# one line per measure: the median of its paired rounds' ratios (ours over the peer's), the
# smallest, and the bound the median must stay under, marked when it does not. Reference lines
# ("ref") have no bound: the start benchmarks' floor (a minimal program that shows text beside one
# that shows none) and each program beside that floor, for reading the start lines.
#   benchmarks/ratio_table.sh [BENCHMARK_FOLDER]   (default: build/benchmarks)
# The figures are processor time where the benchmark measures it, so a busy machine moves them
# less than it moves elapsed time; they still move. The benchmarks whose median moved most from one
# run to the next take more rounds, which costs about a minute in all. Run it on a quiet machine,
# more than once.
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

# The figure a line's bound applies to: the processor-time ratio of the start benchmarks, the
# ratio of every other. A counter whose name merely ends the same way (of_limit_median) is not it.
counter() { grep -oP "(?<![a-z_])$1=[0-9.e+-]+" <<<"$2" | head -1 | cut -d= -f2; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-72s %8s %8s %6s\n' measure median min bound
over=0
for ((i = 0; i < ${#runs[@]}; i += 2)); do
    program="$folder/${runs[i]}"
    if [ ! -x "$program" ]; then
        echo "missing: $program (build the project first)" >&2
        over=1
        continue
    fi
    # Read in full first: a program that stops part-way leaves lines out, and its status says so.
    lines=$("$program" --benchmark_filter="${runs[i + 1]}" 2>/dev/null)
    status=$?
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
        median=$(counter cpu_ratio_median "$line")
        minimum=$(counter cpu_ratio_min "$line")
        if [ -z "$median" ]; then
            median=$(counter ratio_median "$line")
            minimum=$(counter ratio_min "$line")
        fi
        mark=""
        if [ -z "$bound" ]; then
            # A reference line: read beside the others, held to nothing.
            printf '%-72s %8.3g %8.3g %6s\n' "$name" "${median:-0}" "${minimum:-0}" "ref"
            continue
        fi
        if [ -z "$median" ] || awk -v m="$median" -v b="$bound" 'BEGIN { exit !(m >= b) }'; then
            mark="  over"
            over=1
        fi
        printf '%-72s %8.3g %8.3g %6s%s\n' "$name" "${median:-0}" "${minimum:-0}" "$bound" "$mark"
    done <<<"$lines"
done
exit $over
