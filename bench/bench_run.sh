#!/usr/bin/env bash
# The cost of the BENCH API itself: an empty body, one that returns a constant (kept, so
# the loop stays), and a sum of 1,000 integers
# (bench/iter/workload.h) timed by our harness (bench/iter/ours_iter.cc) and by Debian's
# Google Benchmark (bench/iter/gbench_iter.cc), built with the same flags and run in
# turns in the same script; also how long our --bench run takes per benchmark.
#
#   bench/bench_run.sh
#
# BENCH_RUNS (default 7) is the number of turns: each turn runs every benchmark alone
# (our --exact NAME, their --benchmark_filter), ours first in odd turns, theirs first in
# even ones. The runner library is shared with bench/tests_run.sh (build/bench/tests/lib).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bench=$root/bench
work=$root/build/bench/iter
runs=${BENCH_RUNS:-7}

say() { printf '== %s\n' "$*" >&2; }

need=()
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
callgrind=0
programs=0
lib_dir=$root/build/bench/tests/lib
. "$bench/tests/build.sh"

say "building the two benchmark programs"
rm -rf "$work/out"
mkdir -p "$work/out"
# The same compiler line for both programs and the workload they share.
flags=(-O2 -DNDEBUG -std=c++23 -Wall -Wextra -Wpedantic -Werror "-I$root/include" "-I$bench/iter")
for source in workload ours_iter gbench_iter; do
  g++ "${flags[@]}" -c "$bench/iter/$source.cc" -o "$work/$source.o"
done
g++ -O2 -o "$work/ours_iter" "$work/ours_iter.o" "$work/workload.o" "${libraries[@]}"
g++ -O2 -o "$work/gbench_iter" "$work/gbench_iter.o" "$work/workload.o" -lbenchmark -lpthread

names=(empty empty_value sum_1000)

now() { date +%s%N; }
ours() {  # ours TURN NAME
  local started
  started=$(now)
  "${clean[@]}" UNSTABLE_BOOTSTRAP=1 "$work/ours_iter" --bench -Z unstable-options --format json \
    --exact "iter::$2" >"$work/out/$1.ours.$2.json"
  echo "$1 ours $2 $(($(now) - started))" >>"$work/out/durations.txt"
}
theirs() {  # theirs TURN NAME
  local started
  started=$(now)
  # The same statistic as ours: the median of 50 samples of about 5 ms. Its default
  # (one mean over 0.5 s) takes in every preemption on a busy machine.
  "${clean[@]}" "$work/gbench_iter" --benchmark_format=json "--benchmark_filter=^$2\$" \
    --benchmark_repetitions=50 --benchmark_min_time=0.005 --benchmark_report_aggregates_only=true \
    >"$work/out/$1.theirs.$2.json" 2>/dev/null
  echo "$1 theirs $2 $(($(now) - started))" >>"$work/out/durations.txt"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((turn = 1; turn <= runs; turn++)); do
  say "turn $turn of $runs"
  for name in "${names[@]}"; do
    if ((turn % 2)); then ours "$turn" "$name"; theirs "$turn" "$name"
    else theirs "$turn" "$name"; ours "$turn" "$name"; fi
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 "$bench/iter/report.py" "$work/out" "$(nproc)" "$load_before" "$load_after" "${names[@]}"
