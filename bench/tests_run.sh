#!/usr/bin/env bash
# Whole-run benchmark of test programs built on the runner library:
#   - 10,000 trivial passing tests, output to a pipe, against GoogleTest, Catch2 and
#     doctest executables holding the same tests (default modes and JUnit reporters);
#   - peak memory when every passing test prints 10 KB, with and without --show-output;
#   - 1,000 tests computing about 1 ms each, --test-threads 1 against 2.
# Ours run both ways: in worker processes (the default) and in-process
# (-Z unstable-options --force-run-in-process). bench/isolation_run.sh sets the two
# against each other and against Criterion.
#
#   bench/tests_run.sh
#
# BENCH_RUNS (timed runs per command of the 10,000-test programs, default 60; split over
# BENCH_ROUNDS passes through all groups, default 5, so that load from elsewhere falls on
# every command alike) and BENCH_COMPUTE_RUNS (of the 1,000 x 1 ms program, default 20,
# taking turns run by run) trade time for precision. BENCH_CALLGRIND=0 skips
# the instruction counts. Everything is built under build/bench/tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bench=$root/bench
work=$root/build/bench/tests
runs=${BENCH_RUNS:-60}
compute_runs=${BENCH_COMPUTE_RUNS:-20}
rounds=${BENCH_ROUNDS:-5}
callgrind=${BENCH_CALLGRIND:-1}
per_round=$(((runs + rounds - 1) / rounds))

say() { printf '== %s\n' "$*" >&2; }

# ---------------------------------------------------------------- tools and builds
mkdir -p "$work/times"
rm -f "$work"/times/*.json "$work"/times/hyperfine.log
. "$bench/tests/build.sh"

times_dir=$work/times
unstable=UNSTABLE_BOOTSTRAP=1
junit="-Z unstable-options --format junit"
in_process="-Z unstable-options --force-run-in-process"
gtest_xml=$work/gtest.xml

# ---------------------------------------------------------------- what is measured
# One line per command: group|name|environment|command. A group's commands are timed in
# one hyperfine call; the frameworks are the comparison for ours in the same group.
plan=$work/plan.txt
# ours_rows GROUP LABEL ARGUMENTS IN_PROCESS: ours isolated and in-process (adding
# IN_PROCESS), each on the default thread count and on one thread.
ours_rows() {
  local mode extra
  for mode in isolated in-process; do
    extra=""
    [ $mode = isolated ] || extra=$4
    echo "$1|ours $2, $mode|$unstable|$bin/ours$3$extra"
    echo "$1|ours $2, $mode, --test-threads 1|$unstable|$bin/ours$3$extra --test-threads 1"
  done
}
# Ours run in worker processes unless told otherwise; `in-process` rows add
# $in_process. UNSTABLE_BOOTSTRAP, set for whole groups since a group shares one
# environment, only lets ours accept -Z; the frameworks ignore it.
{
  ours_rows default -q " -q" " $in_process"
  ours_rows default pretty "" " $in_process"
  echo "default|gtest|$unstable|$bin/gtest"
  echo "default|catch2|$unstable|$bin/catch2"
  echo "default|doctest|$unstable|$bin/doctest"
  ours_rows junit junit " $junit" " --force-run-in-process"  # $junit has the -Z
  echo "junit|gtest xml file + console|$unstable|$bin/gtest --gtest_output=xml:$gtest_xml"
  echo "junit|catch2 junit|$unstable|$bin/catch2 --reporter junit"
  echo "junit|doctest junit|$unstable|$bin/doctest --reporters=junit"
  for mode in isolated in-process; do
    extra=""
    [ $mode = isolated ] || extra=" $in_process"
    echo "compute|ours, $mode, --test-threads 1|$unstable|$bin/ours_compute -q$extra --test-threads 1"
    echo "compute|ours, $mode, --test-threads 2|$unstable|$bin/ours_compute -q$extra --test-threads 2"
  done
  # What the machine gives two busy threads right now: the same single-threaded run
  # twice at once, as two processes (in-process runs, so each is one busy thread).
  one="$bin/ours_compute -q $in_process --test-threads 1"
  echo "compute|two processes, 1 thread each|$unstable|bash -c '$one & $one; wait'"
} >"$plan"
mapfile -t groups < <(cut -d'|' -f1 "$plan" | awk '!seen[$0]++')

# ---------------------------------------------------------------- each program does the work
say "checking that every program passes all of its tests"
check() {  # check NAME PATTERN COMMAND...: exit 0 and PATTERN in the output
  local name=$1 pattern=$2
  shift 2
  if ! "${clean[@]}" "$@" >"$work/check.out" 2>&1 || ! grep -q -- "$pattern" "$work/check.out"; then
    tail -5 "$work/check.out" >&2
    say "$name: expected exit status 0 and '$pattern'"
    exit 1
  fi
}
check ours 'test result: ok. 10000 passed; 0 failed' "$bin/ours" -q
# shellcheck disable=SC2086
check "ours in-process" 'test result: ok. 10000 passed; 0 failed' $unstable "$bin/ours" -q $in_process
check "ours junit" 'tests="10000"' $unstable "$bin/ours" $junit
check gtest 'PASSED.*10000 tests' "$bin/gtest" "--gtest_output=xml:$gtest_xml"
grep -q 'tests="10000" failures="0"' "$gtest_xml" || { say "gtest: unexpected XML report"; exit 1; }
check catch2 'All tests passed (10000 assertions in 10000 test cases)' "$bin/catch2"
check "catch2 junit" 'tests="10000"' "$bin/catch2" --reporter junit
check doctest 'test cases: 10000 | 10000 passed' "$bin/doctest"
check "doctest junit" 'tests="10000"' "$bin/doctest" --reporters=junit
check "ours output" 'test result: ok. 2000 passed' "$bin/ours_output" -q
check "ours compute" 'test result: ok. 1000 passed' "$bin/ours_compute" -q
# shellcheck disable=SC2086
check "ours compute in-process" 'test result: ok. 1000 passed' $unstable "$bin/ours_compute" -q $in_process

# ---------------------------------------------------------------- wall time
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= rounds; round++)); do
  say "timing, pass $round of $rounds"
  for index in "${!groups[@]}"; do
    [ "${groups[$index]}" = compute ] || time_group "$index" "$round" "$per_round" 1
  done
done
# One run of each compute command in turn, so that load from elsewhere, which changes
# within seconds, falls on one and two threads and on the machine's ceiling alike.
say "timing the compute tests"
for index in "${!groups[@]}"; do
  [ "${groups[$index]}" = compute ] || continue
  for ((run = 1; run <= compute_runs; run++)); do time_group "$index" "$run" 1 0; done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# ---------------------------------------------------------------- instructions and memory
peak_of() {  # peak_of ENVIRONMENT COMMAND...: median peak KiB of 5 runs, output to a pipe
  local envs=$1 peaks=() _
  shift
  for _ in 1 2 3 4 5; do
    # shellcheck disable=SC2086
    "${clean[@]}" $envs /usr/bin/time -f %M -o "$work/peak.txt" "$@" 2>/dev/null | cat >/dev/null
    peaks+=("$(tail -1 "$work/peak.txt")")
  done
  printf '%s\n' "${peaks[@]}" | sort -n | sed -n 3p
}

say "counting instructions and peak memory"
measures=$work/measures.tsv
: >"$measures"
while IFS='|' read -r g name envs command; do
  if [[ $command == bash\ * ]]; then  # the machine's reference, not a program of ours
    printf '%s\t%s\t0\t0\n' "$g" "$name" >>"$measures"
    continue
  fi
  instructions=0
  # callgrind follows one process: isolated runs get no count rather than the parent's.
  if [ "$callgrind" != 0 ] && [ "$g" != compute ] && [[ $name != *isolated* ]]; then
    # shellcheck disable=SC2086
    "${clean[@]}" $envs valgrind --tool=callgrind --callgrind-out-file=/dev/null \
      --log-file="$work/callgrind.log" $command 2>/dev/null | cat >/dev/null || true
    instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log" | tail -1)
  fi
  # shellcheck disable=SC2086
  peak=$(peak_of "$envs" $command)
  printf '%s\t%s\t%s\t%s\n' "$g" "$name" "${instructions:-0}" "$peak" >>"$measures"
done <"$plan"

say "peak memory of passing tests that print"
memory=$work/memory.tsv
: >"$memory"
for mode in isolated in-process; do
  modes=()
  # shellcheck disable=SC2206
  [ $mode = isolated ] || modes=($in_process)
  for bytes in 0 10240; do
    for tests in 1000 2000; do
      filter=()
      [ "$tests" = 2000 ] || filter=(out_a::)
      for show in no yes; do
        flags=()
        [ "$show" = no ] || flags=(--show-output)
        peak=$(peak_of "$unstable BENCH_TEST_OUTPUT_BYTES=$bytes" "$bin/ours_output" "${modes[@]}" \
          "${flags[@]}" "${filter[@]}")
        printf '%s\t%s\t%s\t%s\t%s\n' "$mode" "$tests" "$bytes" "$show" "$peak" >>"$memory"
      done
    done
  done
done

python3 "$bench/tests/report.py" "$work" "$(nproc)" "$load_before" "$load_after" "${groups[@]}"
