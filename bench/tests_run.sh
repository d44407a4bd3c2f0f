#!/usr/bin/env bash
# Whole-run benchmark of test programs built on the runner library:
#   - 10,000 trivial passing tests, output to a pipe, against GoogleTest, Catch2 and
#     doctest executables holding the same tests (default modes and JUnit reporters);
#   - peak memory when every passing test prints 10 KB, with and without --show-output;
#   - 1,000 tests computing about 1 ms each, --test-threads 1 against 2.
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
jobs=$(nproc)

say() { printf '== %s\n' "$*" >&2; }

# ---------------------------------------------------------------- tools
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v python3 >/dev/null || need+=(python3)
[ "$callgrind" = 0 ] || command -v valgrind >/dev/null || need+=(valgrind)
[ -x /usr/bin/time ] || need+=(time)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/catch2/catch.hpp ] || need+=(catch2)
[ -f /usr/include/doctest/doctest.h ] || need+=(doctest-dev)
if [ ${#need[@]} -gt 0 ]; then
  say "installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-remove "${need[@]}" >/dev/null
fi

# ---------------------------------------------------------------- builds
mkdir -p "$work/times"
rm -f "$work"/times/*.json "$work/hyperfine.log"
# The library as a project that links runner::main gets it: optimised like the
# frameworks' programs (-O2), without the project's own tests.
say "building the runner library (-O2)"
cmake -S "$root" -B "$work/lib" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DRUNNER_TESTS=OFF >"$work/cmake.log"
cmake --build "$work/lib" -j "$jobs" --target runner_main demo_tests >>"$work/cmake.log"
# The archives in the order CMake links demo_tests against runner::main.
mapfile -t libraries < <(ninja -C "$work/lib" -t commands demo_tests | tail -1 | tr ' ' '\n' |
  grep -E '\.a$' | sed "s|^|$work/lib/|")
[ ${#libraries[@]} -gt 0 ] || { say "no runner archives found in demo_tests' link line"; exit 1; }

say "generating and building the test programs (the first build took 29 minutes here)"
python3 "$bench/tests/generate.py" "$work/gen" "$root" "${libraries[@]}"
ninja -C "$work/gen" -j "$jobs" >"$work/build.log" ||
  { tail -20 "$work/build.log" >&2; exit 1; }
bin=$work/gen/bin

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
# Every program runs in this fixed, small environment; a group may add variables.
clean=(env -i PATH=/usr/bin:/bin "HOME=$home")
unstable=UNSTABLE_BOOTSTRAP=1
junit="-Z unstable-options --format junit"
gtest_xml=$work/gtest.xml

# ---------------------------------------------------------------- what is measured
# One line per command: group|name|environment|command. A group's commands are timed in
# one hyperfine call; the frameworks are the comparison for ours in the same group.
plan=$work/plan.txt
{
  echo "default|ours -q||$bin/ours -q"
  echo "default|ours -q --test-threads 1||$bin/ours -q --test-threads 1"
  echo "default|ours (pretty)||$bin/ours"
  echo "default|ours (pretty) --test-threads 1||$bin/ours --test-threads 1"
  echo "default|gtest||$bin/gtest"
  echo "default|catch2||$bin/catch2"
  echo "default|doctest||$bin/doctest"
  echo "junit|ours junit|$unstable|$bin/ours $junit"
  echo "junit|ours junit --test-threads 1|$unstable|$bin/ours $junit --test-threads 1"
  echo "junit|gtest xml file + console|$unstable|$bin/gtest --gtest_output=xml:$gtest_xml"
  echo "junit|catch2 junit|$unstable|$bin/catch2 --reporter junit"
  echo "junit|doctest junit|$unstable|$bin/doctest --reporters=junit"
  echo "compute|ours --test-threads 1||$bin/ours_compute -q --test-threads 1"
  echo "compute|ours --test-threads 2||$bin/ours_compute -q --test-threads 2"
  # What the machine gives two busy threads right now: the same single-threaded run
  # twice at once, as two processes.
  echo "compute|two processes, 1 thread each||bash -c '$bin/ours_compute -q --test-threads 1 & $bin/ours_compute -q --test-threads 1; wait'"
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
check "ours junit" 'tests="10000"' $unstable "$bin/ours" $junit
check gtest 'PASSED.*10000 tests' "$bin/gtest" "--gtest_output=xml:$gtest_xml"
grep -q 'tests="10000" failures="0"' "$gtest_xml" || { say "gtest: unexpected XML report"; exit 1; }
check catch2 'All tests passed (10000 assertions in 10000 test cases)' "$bin/catch2"
check "catch2 junit" 'tests="10000"' "$bin/catch2" --reporter junit
check doctest 'test cases: 10000 | 10000 passed' "$bin/doctest"
check "doctest junit" 'tests="10000"' "$bin/doctest" --reporters=junit
check "ours output" 'test result: ok. 2000 passed' "$bin/ours_output" -q
check "ours compute" 'test result: ok. 1000 passed' "$bin/ours_compute" -q

# ---------------------------------------------------------------- wall time
time_group() {  # time_group INDEX PASS RUNS WARMUP: one hyperfine call for a group
  local group=${groups[$1]} args=() group_env="" g name envs command
  while IFS='|' read -r g name envs command; do
    [ "$g" = "$group" ] || continue
    group_env=$envs
    args+=(-n "$name" "$command")
  done <"$plan"
  # shellcheck disable=SC2086
  "${clean[@]}" $group_env hyperfine -N --style none --output=pipe \
    --warmup "$4" --runs "$3" \
    --export-json "$work/times/$1.$2.json" "${args[@]}" \
    >>"$work/hyperfine.log" 2>&1 || { tail -20 "$work/hyperfine.log" >&2; exit 1; }
}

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
  if [ "$callgrind" != 0 ] && [ "$g" != compute ]; then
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
for bytes in 0 10240; do
  for tests in 1000 2000; do
    filter=()
    [ "$tests" = 2000 ] || filter=(out_a::)
    for show in no yes; do
      flags=()
      [ "$show" = no ] || flags=(--show-output)
      peak=$(peak_of BENCH_TEST_OUTPUT_BYTES=$bytes "$bin/ours_output" "${flags[@]}" "${filter[@]}")
      printf '%s\t%s\t%s\t%s\n' "$tests" "$bytes" "$show" "$peak" >>"$memory"
    done
  done
done

python3 "$bench/tests/report.py" "$work" "$(nproc)" "$load_before" "$load_after" "${groups[@]}"
