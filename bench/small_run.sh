#!/usr/bin/env bash
# A small program's run as CTest starts it, against GoogleTest: GoogleTest's sample2
# (four tests) built against the GoogleTest layer and against GoogleTest, and the same
# four tests in the native API (bench/four_tests.cc), each run whole and for one test by
# name (--exact against --gtest_filter), output to a pipe, TERM=xterm. Per command: page
# faults of all its processes (/usr/bin/time %R, 7 runs, min to max), system calls of all
# its processes (strace -f -c, 5 runs, min to max), instructions of the main process and
# of its first worker from the fork on (callgrind --trace-children=yes) and the median wall time (hyperfine,
# BENCH_RUNS runs, default 30). Then the floor: a trivial C++ program, and the same with a
# fork, _exit and wait.
#
#   bench/small_run.sh [BUILD_DIR]
#
# BUILD_DIR is a configured build of this project (default build/default). Needs
# libgtest-dev, strace, valgrind, hyperfine and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build/default}")
runs=${BENCH_RUNS:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target gtest_sample2_layer gtest_sample2_real runner_main >/dev/null
layer=$build/tests/compat/gtest_sample2_layer
real=$build/tests/compat/gtest_sample2_real
native=$work/four_tests
g++ -std=c++17 -O2 -DNDEBUG -I"$root/include" bench/four_tests.cc -o "$native" \
  "$build/src/librunner_main.a" "$build/src/librunner.a" -lbacktrace -pthread
cat >"$work/floor.cc" <<'EOF'
#include <sys/wait.h>
#include <unistd.h>
#include <iostream>
// With an argument: a fork whose child only ends, and the wait for it.
int main(int argc, char**) {
  if (argc > 1) {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
  }
  std::cout << "done\n";
}
EOF
g++ -O2 "$work/floor.cc" -o "$work/floor"

clean=(env -i PATH=/usr/bin:/bin "HOME=${HOME:-/}" TERM=xterm)
commands=(
  "layer, four tests|$layer"
  "GoogleTest, four tests|$real"
  "native, four tests|$native"
  "layer --exact|$layer --exact MyString.Set"
  "GoogleTest --gtest_filter|$real --gtest_filter=MyString.Set"
  "native --exact|$native --exact text::set"
  "layer --list|$layer --list"
  "C++ start|$work/floor"
  "C++ start, fork|$work/floor fork"
)

counted() { sed -nE 's/^==([0-9]+)== Collected : ([0-9]+)/\1 \2/p' | sort -n | awk -v n="$1" 'NR == n && $2 > 0 { print $2 }'; }
range() { sort -n | sed -n '1p;$p' | paste -sd' ' | awk '{ print ($1 == $2) ? $1 : $1 " to " $2 }'; }

printf 'load before: %s\n\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '| command | page faults | system calls | instructions, main | instructions, worker | median ms |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
for entry in "${commands[@]}"; do
  name=${entry%%|*}
  command=${entry#*|}
  # shellcheck disable=SC2086
  faults=$(for _ in 1 2 3 4 5 6 7; do
    "${clean[@]}" /usr/bin/time -f %R -o "$work/faults" $command | cat >/dev/null
    tail -1 "$work/faults"
  done | range)
  # shellcheck disable=SC2086
  calls=$(for _ in 1 2 3 4 5; do
    "${clean[@]}" strace -f -c -o "$work/strace" $command | cat >/dev/null
    awk '$NF == "total" { print $4 }' "$work/strace"
  done | range)
  # Each process says what it ran as it ends; the lowest pid is the program's own, the
  # next its first worker. A forked process inherits the counts so far: the worker's own
  # are what it counted inside start_worker_process less what the program counted there
  # (its part before the fork).
  # shellcheck disable=SC2086
  "${clean[@]}" valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=/dev/null $command \
    2>"$work/callgrind" | cat >/dev/null
  main=$(counted 1 <"$work/callgrind")
  # shellcheck disable=SC2086
  "${clean[@]}" valgrind --tool=callgrind --trace-children=yes --collect-atstart=no \
    '--toggle-collect=start_worker_process*' --callgrind-out-file=/dev/null $command 2>"$work/callgrind" | cat >/dev/null
  before_fork=$(counted 1 <"$work/callgrind")
  worker=$(counted 2 <"$work/callgrind")
  [ -n "$worker" ] && worker=$((worker - before_fork))
  # shellcheck disable=SC2086
  hyperfine -N --style none --output=pipe -w 3 -r "$runs" --export-json "$work/t.json" \
    "${clean[*]} $command" >/dev/null
  median=$(python3 -c 'import json, sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' \
    "$work/t.json")
  printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$faults" "$calls" "$main" "$worker" "$median"
done
