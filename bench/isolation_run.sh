#!/usr/bin/env bash
# What isolation costs: the 10,000 trivial tests of bench/tests_run.sh run by ours in
# worker processes (the default) and in-process, by GoogleTest, Catch2 and doctest (in
# their default, in-process modes) and by Criterion (a process per test), plus the
# start-up of the 10,000-test program and one process started per test
# (__TEST_INVOKE=NAME), 500 times over.
#
#   bench/isolation_run.sh
#
# BENCH_RUNS (timed runs per command of the 10,000-test group, default 60, over
# BENCH_ROUNDS passes, default 5), BENCH_SLOW_RUNS (the 500 starts, default 5, spread over
# the passes) and BENCH_CRITERION_RUNS (default 1: a Criterion run of the 10,000 tests took
# 5 to 8 minutes here) trade time for precision. Builds as bench/tests_run.sh does, in
# the same directory (build/bench/tests), so either script reuses the other's build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bench=$root/bench
work=$root/build/bench/tests
out=$work/isolation
runs=${BENCH_RUNS:-60}
rounds=${BENCH_ROUNDS:-5}
slow_runs=${BENCH_SLOW_RUNS:-5}
criterion_runs=${BENCH_CRITERION_RUNS:-1}
per_round=$(((runs + rounds - 1) / rounds))
slow_per_round=$(((slow_runs + rounds - 1) / rounds))
starts=500

say() { printf '== %s\n' "$*" >&2; }

callgrind=0
. "$bench/tests/build.sh"
rm -rf "$out"
mkdir -p "$out/times"
gcc -O2 -std=gnu11 -Wall -Wextra -Wpedantic -Werror "$bench/tests/spawn_each.c" -o "$work/spawn_each"

times_dir=$out/times
in_process="-Z unstable-options --force-run-in-process"
# 500 of the 10,000 tests, five from each group.
mapfile -t some < <(for ((i = 0; i < starts; i++)); do echo "group_$((i % 100))::test_$((i / 100 * 20))"; done)
printf '%s\n' "${some[@]}" >"$out/starts.txt"

# One line per command: group|name|environment|command; a group is one hyperfine call,
# in one environment.
# UNSTABLE_BOOTSTRAP only lets ours accept -Z; the frameworks ignore it.
plan=$out/plan.txt
{
  echo "run|ours -q, isolated|UNSTABLE_BOOTSTRAP=1|$bin/ours -q"
  echo "run|ours -q, isolated, --test-threads 1|UNSTABLE_BOOTSTRAP=1|$bin/ours -q --test-threads 1"
  echo "run|ours -q, in-process|UNSTABLE_BOOTSTRAP=1|$bin/ours -q $in_process"
  echo "run|ours -q, in-process, --test-threads 1|UNSTABLE_BOOTSTRAP=1|$bin/ours -q $in_process --test-threads 1"
  echo "run|gtest|UNSTABLE_BOOTSTRAP=1|$bin/gtest"
  echo "run|catch2|UNSTABLE_BOOTSTRAP=1|$bin/catch2"
  echo "run|doctest|UNSTABLE_BOOTSTRAP=1|$bin/doctest"
  # The program's start with its 10,000 tests registered and none selected: what a run
  # pays once (workers are forked from it) and a test started alone pays every time.
  echo "start|ours, no test selected, in-process|UNSTABLE_BOOTSTRAP=1|$bin/ours -q $in_process --exact no_such_test"
  echo "start|/bin/true|UNSTABLE_BOOTSTRAP=1|/bin/true"
  echo "invoke|ours, one test by __TEST_INVOKE|__TEST_INVOKE=group_42::test_42|$bin/ours"
  echo "criterion|criterion (default)||$bin/criterion"
  echo "criterion|criterion --jobs 1||$bin/criterion --jobs 1"
  echo "starts|$starts x ours __TEST_INVOKE, 1 at a time||$work/spawn_each $bin/ours 1 ${some[*]}"
  echo "starts|$starts x ours __TEST_INVOKE, 2 at a time||$work/spawn_each $bin/ours 2 ${some[*]}"
  echo "starts|$starts x /bin/true, 1 at a time||$work/spawn_each /bin/true 1 ${some[*]}"
} >"$plan"
mapfile -t groups < <(cut -d'|' -f1 "$plan" | awk '!seen[$0]++')

say "checking that every program passes its tests"
check() {  # check NAME PATTERN ENVIRONMENT COMMAND...: exit 0 and PATTERN (if any) in the output
  local name=$1 pattern=$2 envs=$3
  shift 3
  # shellcheck disable=SC2086
  if ! "${clean[@]}" $envs "$@" >"$out/check.out" 2>&1 ||
    { [ -n "$pattern" ] && ! grep -q -- "$pattern" "$out/check.out"; }; then
    tail -5 "$out/check.out" >&2
    say "$name: expected exit status 0 and '$pattern'"
    exit 1
  fi
}
check ours 'test result: ok. 10000 passed; 0 failed' "" "$bin/ours" -q
# shellcheck disable=SC2086
check "ours in-process" 'test result: ok. 10000 passed; 0 failed' UNSTABLE_BOOTSTRAP=1 "$bin/ours" -q $in_process
# shellcheck disable=SC2086
check "ours, no test" '0 passed; 0 failed; 0 ignored; 0 measured; 10000 filtered out' UNSTABLE_BOOTSTRAP=1 \
  "$bin/ours" -q $in_process --exact no_such_test
check "ours __TEST_INVOKE" '' __TEST_INVOKE=group_42::test_42 "$bin/ours"
check gtest 'PASSED.*10000 tests' "" "$bin/gtest"
check catch2 'All tests passed (10000 assertions in 10000 test cases)' "" "$bin/catch2"
check doctest 'test cases: 10000 | 10000 passed' "" "$bin/doctest"
# Criterion's whole run is too long to make twice: here a part; hyperfine stops on a
# failing exit status in the timed runs.
check criterion 'Tested: 100 | Passing: 100 | Failing: 0 | Crashing: 0' "" "$bin/criterion" --filter 'group_1/*'
check "500 starts" '' "" "$work/spawn_each" "$bin/ours" 2 "${some[@]}"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= rounds; round++)); do
  say "timing, pass $round of $rounds"
  for index in "${!groups[@]}"; do
    case ${groups[$index]} in
      starts)
        if ((slow_per_round * (round - 1) < slow_runs)); then
          time_group "$index" "$round" "$slow_per_round" 0
        fi ;;
      criterion)  # in the middle pass, so it sees the load the others see
        if ((round == (rounds + 1) / 2)); then time_group "$index" "$round" "$criterion_runs" 0; fi ;;
      *) time_group "$index" "$round" "$per_round" 1 ;;
    esac
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 "$bench/tests/isolation_report.py" "$out" "$(nproc)" "$load_before" "$load_after" \
  "$starts" "${groups[@]}"
