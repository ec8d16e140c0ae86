#!/bin/sh
# The functions of cmake/hot-path.order that a program has lie side by side in it: a change to the
# build that loses the ordering, or a list gone stale (functions renamed since it was made; run
# benchmarks/hot_path_order.py again), fails here instead of in a benchmark nobody runs.
# usage: hot_path_layout.sh ORDER_FILE PROGRAM...
set -eu
order=$1
shift
status=0
for program in "$@"; do
    nm --defined-only --radix=d "$program" | awk -v program="$program" '
        NR == FNR { if ($0 !~ /^#/ && NF > 0) listed[$1] = 1; next }
        ($3 in listed) && !seen[$3]++ {
            address = $1 + 0
            if (found == 0 || address < low) low = address
            if (found == 0 || address > high) high = address
            ++found
        }
        END {
            # Most of the list is the program'"'"'s own path; the rest names the benchmark'"'"'s rig.
            if (found < 60) {
                printf "%s: %d of the listed functions found; the list is stale\n", program, found
                exit 1
            }
            # A hundred functions of a few hundred bytes each: well under 16 pages when together.
            if (high - low > 65536) {
                printf "%s: the listed functions span %d bytes, not side by side\n", program, high - low
                exit 1
            }
            printf "%s: %d listed functions within %d bytes\n", program, found, high - low
        }' "$order" - || status=1
done
exit $status
