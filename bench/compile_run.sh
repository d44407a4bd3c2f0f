#!/usr/bin/env bash
# What a test file costs the compiler, and what a test program's start costs CTest:
#   - compiling a file that only includes the header (and one with a single test) for
#     ours, doctest and GoogleTest, at -O2 as C++17 and C++23;
#   - 10,000 trivial tests in 10 files of 1,000 for the three (C++17), and the compile
#     time per 1,000 tests beyond the header;
#   - start-up against GoogleTest: a four-test program's whole run, and one test of the
#     10,000 run by name (our --exact, their --gtest_filter), run in turns, pair by pair.
#
#   bench/compile_run.sh
#
# BENCH_INCLUDE_RUNS (rounds of the include measurements, default 7) and BENCH_PAIRS
# (start-up pairs, default 30) trade time for precision. The runner library is shared
# with bench/tests_run.sh (build/bench/tests/lib); the rest is under build/bench/compile.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bench=$root/bench
work=$root/build/bench/compile

say() { printf '== %s\n' "$*" >&2; }

need=()
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/doctest/doctest.h ] || need+=(doctest-dev)
callgrind=0
programs=0
lib_dir=$root/build/bench/tests/lib
. "$bench/tests/build.sh"

say "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
python3 "$bench/compile/measure.py" "$work" "$root" "${libraries[@]}"
say "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
