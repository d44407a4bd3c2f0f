#!/usr/bin/env bash
# Start-up benchmark of runner: wall time (hyperfine), instructions (callgrind), peak
# memory and size, against /bin/true, a static C program that writes the same bytes,
# and empty GoogleTest, Catch2 and doctest executables.
#
#   bench/run.sh
#
# BENCH_RUNS (timed runs per command, default 1000), BENCH_ROUNDS (the runs are split
# over this many passes through all groups, so that load from elsewhere on the machine
# falls on every command alike; default 10) and BENCH_WARMUP (default 10 per pass)
# trade time for precision. Everything is built under build/bench.
set -euo pipefail
# Only installing what is missing needs root; say so before anything runs.
[ "$(id -u)" -eq 0 ] ||
  echo "bench/run.sh: not running as root: it stops if a tool it needs must be installed" >&2
cd "$(dirname "$0")/.."
root=$PWD
bench=$root/bench
work=$root/build/bench
runs=${BENCH_RUNS:-1000}
rounds=${BENCH_ROUNDS:-10}
warmup=${BENCH_WARMUP:-10}
per_round=$(((runs + rounds - 1) / rounds))

say() { printf '== %s\n' "$*" >&2; }

# ---------------------------------------------------------------- tools
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v gcc >/dev/null || need+=(gcc)
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v valgrind >/dev/null || need+=(valgrind)
command -v python3 >/dev/null || need+=(python3)
[ -x /usr/bin/time ] || need+=(time)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/catch2/catch.hpp ] || [ -f /usr/include/catch2/catch_test_macros.hpp ] ||
  need+=(catch2)
[ -f /usr/include/doctest/doctest.h ] || need+=(doctest-dev)
if ! command -v gcc >/dev/null || [ "$(gcc -print-file-name=libc.a)" = libc.a ]; then
  need+=(libc6-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  say "installing ${need[*]}"
  . .ci/packages.sh
  install_packages "${need[@]}"
fi

# ---------------------------------------------------------------- builds
mkdir -p "$work/times"
rm -f "$work"/times/*.json "$work/hyperfine.log"
say "building runner (release preset)"
cmake --preset release >"$work/cmake.log"
cmake --build --preset release >>"$work/cmake.log"
runner=$root/build/release/runner

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
# Every program runs in this fixed, small environment; groups add TERM and the like.
clean=(env -i PATH=/usr/bin:/bin "HOME=$home")

say "capturing runner's bytes for the baseline"
"${clean[@]}" "$runner" >"$work/run.out"
"${clean[@]}" "$runner" --list >"$work/list.out"
"${clean[@]}" "$runner" --help >"$work/help.out"
"${clean[@]}" UNSTABLE_BOOTSTRAP=1 "$runner" -Z unstable-options --format json >"$work/json.out"
"${clean[@]}" TERM=xterm-256color "$runner" --color always >"$work/colour.out"
expected_run=$'\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in 0.00s\n\n'
if [ "$(cat "$work/run.out"; echo x)" != "${expected_run}x" ]; then
  say "warning: runner's default output differs from the expected report bytes"
fi
if [ "$(cat "$work/list.out")" != "0 tests, 0 benchmarks" ]; then
  say "warning: runner --list does not print the zero-count listing yet"
fi

{
  for name in run list help json colour; do
    printf 'static const unsigned char %s_bytes[] = {' "$name"
    od -An -v -tx1 "$work/$name.out" | tr -s ' \n' ' ' | sed 's/ \([0-9a-f][0-9a-f]\)/0x\1,/g'
    [ -s "$work/$name.out" ] || printf '0'
    printf '};\nstatic const size_t %s_length = %d;\n' "$name" "$(stat -c %s "$work/$name.out")"
  done
} >"$work/baseline_bytes.h"

say "building the C baseline and the framework executables"
build_log=$work/build.log
: >"$build_log"
# Linker notes about static glibc and NSS are expected here; they go to the log.
exec 3>&2 2>>"$build_log"
trap 'tail -20 "$build_log" >&3; echo "build failed; see $build_log" >&3' ERR
gcc -O2 -static -I"$work" -o "$work/c-static" "$bench/baseline.c"
gcc -O2 -I"$work" -o "$work/c-dynamic" "$bench/baseline.c"

fw=$bench/frameworks
g++ -O2 -std=c++17 -c -o "$work/gtest.o" "$fw/gtest_empty.cc"
g++ -O2 -o "$work/gtest" "$work/gtest.o" -lgtest_main -lgtest -pthread
g++ -O2 -static -o "$work/gtest-static" "$work/gtest.o" -lgtest_main -lgtest -pthread

if [ -f /usr/include/catch2/catch.hpp ]; then catch_libs=(-lCatch2WithMain)
else catch_libs=(-lCatch2Main -lCatch2); fi
g++ -O2 -std=c++17 -c -o "$work/catch2.o" "$fw/catch2_empty.cc"
g++ -O2 -o "$work/catch2" "$work/catch2.o" "${catch_libs[@]}"
g++ -O2 -static -o "$work/catch2-static" "$work/catch2.o" "${catch_libs[@]}"

g++ -O2 -std=c++17 -c -o "$work/doctest.o" "$fw/doctest_empty.cc"
g++ -O2 -o "$work/doctest" "$work/doctest.o"
g++ -O2 -static -o "$work/doctest-static" "$work/doctest.o"

# For comparison only: runner's own objects linked fully static. Not what the build
# ships, because a static C library cannot load the user-database modules it may need.
link_inputs=$(ninja -C "$root/build/release" -t commands runner | tail -1 |
  tr ' ' '\n' | grep -E '\.(o|a)$' || true)
runner_static=
if [ -n "$link_inputs" ]; then
  (cd "$root/build/release" && g++ -O2 -static -o "$work/runner-fully-static" $link_inputs \
    2>/dev/null) && runner_static=$work/runner-fully-static
fi

trap - ERR
exec 2>&3 3>&-

# ---------------------------------------------------------------- what is measured
# One line per command: group|name|environment|command. A group is one mode under one
# environment; its commands are timed in one hyperfine call, next to the C baseline.
plan=$work/plan.txt
{
  for g in run list help; do
    case $g in
      run) gt=""; ca=""; dt=""; args="" ;;
      list) gt=--gtest_list_tests; ca=--list-tests; dt=--list-test-cases; args=--list ;;
      help) gt=--help; ca=--help; dt=--help; args=--help ;;
    esac
    echo "$g|runner||$runner $args"
    echo "$g|C static||$work/c-static $args"
    echo "$g|C dynamic||$work/c-dynamic $args"
    if [ -n "$runner_static" ]; then echo "$g|runner fully static *||$runner_static $args"; fi
    if [ $g = run ]; then echo "$g|/bin/true||/bin/true"; fi
    echo "$g|gtest||$work/gtest $gt"
    echo "$g|gtest static||$work/gtest-static $gt"
    echo "$g|catch2||$work/catch2 $ca"
    echo "$g|catch2 static||$work/catch2-static $ca"
    echo "$g|doctest||$work/doctest $dt"
    echo "$g|doctest static||$work/doctest-static $dt"
    echo "$g TERM=xterm|runner|TERM=xterm|$runner $args"
    echo "$g TERM=xterm|C static|TERM=xterm|$work/c-static $args"
  done
  json="-Z unstable-options --format json"
  echo "json|runner|UNSTABLE_BOOTSTRAP=1|$runner $json"
  echo "json|C static|UNSTABLE_BOOTSTRAP=1|$work/c-static $json"
  echo "json TERM=xterm|runner|UNSTABLE_BOOTSTRAP=1 TERM=xterm|$runner $json"
  echo "json TERM=xterm|C static|UNSTABLE_BOOTSTRAP=1 TERM=xterm|$work/c-static $json"
  echo "colour TERM=xterm-256color|runner|TERM=xterm-256color|$runner --color always"
  echo "colour TERM=xterm-256color|C static|TERM=xterm-256color|$work/c-static --color always"
} >"$plan"

mapfile -t groups < <(cut -d'|' -f1 "$plan" | awk '!seen[$0]++')

# ---------------------------------------------------------------- wall time
for ((round = 1; round <= rounds; round++)); do
  say "timing, pass $round of $rounds"
  for index in "${!groups[@]}"; do
    group=${groups[$index]}
    args=()
    group_env=""
    while IFS='|' read -r g name envs command; do
      [ "$g" = "$group" ] || continue
      group_env=$envs
      args+=(-n "$name" "$command")
    done <"$plan"
    # shellcheck disable=SC2086
    "${clean[@]}" $group_env hyperfine -N -i --style none --output=null \
      --warmup "$warmup" --runs "$per_round" \
      --export-json "$work/times/$index.$round.json" "${args[@]}" \
      >>"$work/hyperfine.log" 2>&1 || { tail -20 "$work/hyperfine.log" >&2; exit 1; }
  done
done

# ---------------------------------------------------------------- instructions, memory, size
say "counting instructions and peak memory"
measures=$work/measures.tsv
: >"$measures"
while IFS='|' read -r g name envs command; do
  log=$work/callgrind.log
  # shellcheck disable=SC2086
  "${clean[@]}" $envs valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --log-file="$log" $command >/dev/null 2>&1 || true
  instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log" | tail -1)
  peaks=()
  for _ in 1 2 3 4 5; do
    # shellcheck disable=SC2086
    "${clean[@]}" $envs /usr/bin/time -f %M -o "$work/peak.txt" $command >/dev/null 2>&1 || true
    peaks+=("$(tail -1 "$work/peak.txt")")
  done
  peak=$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n 3p)
  executable=${command%% *}
  printf '%s\t%s\t%s\t%s\t%s\n' "$g" "$name" "${instructions:-0}" "$peak" \
    "$(stat -L -c %s "$executable")" >>"$measures"
done <"$plan"

python3 "$bench/report.py" "$work" "${groups[@]}"
