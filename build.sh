#!/usr/bin/env bash
# Sets up a Debian 12 machine for the project, builds it, and runs the editor or the test suite.
#   ./build.sh run    install what is missing, build everything, start Q9EE
#   ./build.sh librarian   the same, starting Q9EL
#   ./build.sh test   install what is missing, build and run every test twice: once normally and
#                     once under AddressSanitizer and UndefinedBehaviorSanitizer; then run each
#                     fuzz target (fuzz/) for a few seconds
#   ./build.sh fuzz [SECONDS]
#                     build the fuzz targets and run each for SECONDS (default 600): the longer run;
#                     what they find is kept in build-fuzz/fuzz/corpus, crashes in build-fuzz/fuzz/artifacts
#   ./build.sh bench  build and run the benchmarks that hold each program against a peer or
#                     limit, one line per measure with its ratio and bound (benchmarks/ratio_table.sh)
#   ./build.sh soak [EDITOR_ROUNDS [LIBRARIAN_ROUNDS [SEEDS]]]
#                     long sessions of both programs against the simulated instrument in virtual time
#                     (1000 and 100 rounds, 200 and 100 seeds of an unreliable instrument by default);
#                     prints memory, file handles and windows, fails when a session did not hold
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

# One compiler cache for every clone of the project: paths below the source root are hashed as
# relative ones and the build folder is left out, so a fresh clone in another folder hits the
# objects an earlier build made.
export CCACHE_BASEDIR="$top"
export CCACHE_NOHASHDIR=1

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev libgl-dev libpng-dev libfontconfig-dev qt6-translations-l10n
    librtmidi-dev libjack-jackd2-dev jackd2 libgif-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev libpugixml-dev
    clang libclang-rt-14-dev
    midicsv fonts-dejavu-core xvfb xauth
    fonts-ipafont-gothic poppler-utils xdg-utils
    libxfixes-dev libxcursor-dev libx11-dev adwaita-icon-theme
    openbox xdotool x11-utils x11-apps netpbm valgrind strace
    lld
)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    # jackd2 asks about real-time priority; take the default without a prompt.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Debug information as line tables only: a failing test's stack trace still names files and lines,
# and each build compiles about a quarter faster, which a two-processor machine building the tree
# four times over feels most. A build folder of one's own takes full information for a debugger.
debug_info=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-g1")

# BUILD_TARGET=name limits the build to one target.
configure_and_build() {
    local dir=$1; shift
    local launcher=() target=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    [ -n "${BUILD_TARGET:-}" ] && target=(--target "$BUILD_TARGET")
    cmake -S "$top" -B "$dir" -G Ninja "${launcher[@]}" "${debug_info[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" "${target[@]}"
}

# The fuzz targets, each run for $1 seconds. Only they are built: the rest of the tree is built
# and tested by the other builds.
build_and_run_fuzzers() {
    local seconds=$1
    BUILD_TARGET=fuzz_targets configure_and_build "$top/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQ9_FUZZ=ON -DQ9_FUZZ_SECONDS="$seconds" -DQ9_BUILD_TESTS=OFF -DQ9_BUILD_BENCHMARKS=OFF
    run_tests "$top/build-fuzz" "fuzz targets, $seconds s each" -L fuzz
}

run_tests() {
    local dir=$1 name=$2
    echo "=== Tests: $name ($(elapsed)) ==="
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600 "${@:3}") || {
        remember_failures "$dir" "$name"
        return 1
    }
}

# A CI log may keep only its first and last lines, so the failures are told again at the end:
# each failed test's name and the last lines of its output.
failures=""
remember_failures() {
    local dir=$1 name=$2 log="$1/Testing/Temporary/LastTest.log" test
    local failed="$dir/Testing/Temporary/LastTestsFailed.log"
    [ -f "$failed" ] || return 0
    failures+=$'\n'"--- Failed in $name:"$'\n'"$(cat "$failed")"$'\n'
    while IFS=: read -r _ test; do
        failures+=$'\n'"--- Last lines of $test:"$'\n'
        failures+="$(awk -v t="\"$test\" start time:" -v e="\"$test\" end time:" \
            'index($0, t) == 1 { on = 1; next } index($0, e) == 1 { on = 0 } on' "$log" | tail -n 40)"
        failures+=$'\n'
    done < <(head -n 5 "$failed")
}

# How long the command has run, for reading a slow machine's log.
elapsed() {
    echo "$jobs processors, $SECONDS s so far"
}

case "${1:-}" in
run)
    install_missing
    configure_and_build "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec "$top/build/editor/q9ee" "${@:2}"
    ;;
librarian)
    install_missing
    configure_and_build "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec "$top/build/librarian/app/q9el" "${@:2}"
    ;;
test)
    install_missing
    # The benchmarks are no tests: `bench` builds them.
    configure_and_build "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ9_BUILD_BENCHMARKS=OFF
    configure_and_build "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQ9_SANITIZE=ON -DQ9_BUILD_BENCHMARKS=OFF
    status=0
    run_tests "$top/build" "normal build" || status=1
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$top/tests/support/lsan.supp:print_suppressions=0"
    run_tests "$top/build-asan" "AddressSanitizer and UndefinedBehaviorSanitizer" || status=1
    # The lock-free MIDI input rings once more under ThreadSanitizer: a small build of their test only
    # (whose fixtures need the editor's pictures, drawn during the build by tools that use Qt).
    TSAN_OPTIONS="suppressions=$top/tests/support/tsan-build-tools.supp" \
        BUILD_TARGET=test_midi_ml_rings configure_and_build "$top/build-tsan" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ9_TSAN=ON -DQ9_BUILD_BENCHMARKS=OFF
    TSAN_OPTIONS="halt_on_error=1" run_tests "$top/build-tsan" "ThreadSanitizer (MIDI input rings)" -L tsan || status=1
    build_and_run_fuzzers 5 || status=1
    echo "=== Done ($(elapsed)) ==="
    if [ $status -ne 0 ]; then
        printf '%s\n' "$failures"
        echo "Some tests failed."
    fi
    exit $status
    ;;
fuzz)
    install_missing
    build_and_run_fuzzers "${2:-600}"
    ;;
bench)
    install_missing
    configure_and_build "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ9_BUILD_BENCHMARKS=ON
    exec "$top/benchmarks/ratio_table.sh" "$top/build/benchmarks"
    ;;
soak)
    install_missing
    BUILD_TARGET=q9_soak configure_and_build "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    status=0
    QT_QPA_PLATFORM=offscreen "$top/build/tests/soak/q9_soak_editor" "${2:-1000}" ${4:-} || status=1
    QT_QPA_PLATFORM=offscreen "$top/build/tests/soak/q9_soak_librarian" "${3:-100}" ${4:-} || status=1
    exit $status
    ;;
*)
    echo "usage: $0 run | librarian | test | fuzz [SECONDS] | bench | soak [EDITOR_ROUNDS [LIBRARIAN_ROUNDS [SEEDS]]]" >&2
    exit 2
    ;;
esac
