#!/usr/bin/env python3
"""Writes cmake/hot-path.order, the functions a requested block runs through, for the linker.

A block's request sleeps through the instrument's answer and wakes to find the program's code cold
in the processor's caches and address translations. Spread over the program, the code it then
runs costs the wake-up a miss per page; side by side it fits in a handful of pages
(ARCHITECTURE.md, "Threads").

The list is taken from the wait benchmark under callgrind: every function of the program that
runs in each block, on the requesting thread (inside CVeyMidiRequester::Request) and on the
driver's thread (its delivery of the answer, inside CVirtualMidiBackend::Send). Run it again when
that path changes:

    benchmarks/hot_path_order.py build

A name the linker no longer finds is passed over, so a stale list costs speed, never the build.
"""

import collections
import os
import pathlib
import re
import subprocess
import sys
import tempfile

BENCHMARK = "benchmarks/bench_midi_io"
FILTER = "WaitForRequestedBlock"
# Where collection starts: the request on the program's thread, the answer's delivery on the
# driver's. Demangled, as nm -C prints them.
ENTRIES = (
    "CVeyMidiRequester::Request(CVeyAddress const&, int)",
    "CVirtualMidiBackend::Send(std::__cxx11::basic_string<char, std::char_traits<char>, "
    "std::allocator<char> > const&, std::vector<unsigned char, std::allocator<unsigned char> > const&)",
)
# A function belongs to the path when it runs in at least half of the 100 blocks; what runs
# once (the first block's lazy binding, the rig's set-up) stays where it is.
LEAST_CALLS = 50


def defined_functions(binary):
    """Mangled name -> demangled name of every function the binary defines."""
    mangled = subprocess.run(["nm", "--defined-only", binary], check=True, capture_output=True, text=True).stdout
    demangled = subprocess.run(["nm", "-C", "--defined-only", binary], check=True, capture_output=True,
                               text=True).stdout
    names = {}
    for raw, readable in zip(mangled.splitlines(), demangled.splitlines()):
        raw_fields = raw.split(maxsplit=2)
        readable_fields = readable.split(maxsplit=2)
        if len(raw_fields) == 3 and raw_fields[1] in "tTwW":
            names[raw_fields[2]] = readable_fields[2]
    return names


def calls_per_function(profile):
    """Calls into each function (by mangled name) recorded in one callgrind output file."""
    names = {}
    calls = collections.Counter()
    callee = None
    for line in profile.read_text(errors="replace").splitlines():
        match = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line)
        if match:
            kind, number, name = match.groups()
            if name:
                names[number] = name
            callee = number if kind == "cfn" else None
            continue
        match = re.match(r"^calls=(\d+)", line)
        if match and callee is not None:
            calls[names.get(callee, callee)] += int(match.group(1))
            callee = None
    return calls


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: hot_path_order.py BUILD_DIR")
    top = pathlib.Path(__file__).resolve().parent.parent
    binary = str(pathlib.Path(sys.argv[1]).resolve() / BENCHMARK)
    functions = defined_functions(binary)
    by_readable = {readable: raw for raw, readable in functions.items()}
    missing = [entry for entry in ENTRIES if entry not in by_readable]
    if missing:
        sys.exit("not in the benchmark: " + "; ".join(missing))

    with tempfile.TemporaryDirectory() as scratch:
        out = pathlib.Path(scratch) / "callgrind.out"
        command = ["valgrind", "--tool=callgrind", "--demangle=no", "--separate-threads=yes",
                   "--collect-atstart=no", f"--callgrind-out-file={out}"]
        command += [f"--toggle-collect={by_readable[entry]}" for entry in ENTRIES]
        command += [binary, f"--benchmark_filter={FILTER}"]
        subprocess.run(command, check=True, capture_output=True, env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
        calls = collections.Counter()
        for profile in pathlib.Path(scratch).glob("callgrind.out*"):
            calls.update(calls_per_function(profile))

    # Hottest first; the entries themselves lead.
    path = [by_readable[entry] for entry in ENTRIES]
    path += [name for name, count in calls.most_common()
             if count >= LEAST_CALLS and name in functions and name not in path]
    lines = ["# The functions a requested block runs through, laid out side by side by the linker.",
             "# Made by benchmarks/hot_path_order.py from the wait benchmark; do not edit by hand."]
    lines += [f"# {functions[name]}\n{name}" for name in path]
    (top / "cmake" / "hot-path.order").write_text("\n".join(lines) + "\n")
    print(f"{len(path)} functions written to cmake/hot-path.order")


if __name__ == "__main__":
    main()
