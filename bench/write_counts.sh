#!/usr/bin/env bash
# write(2) calls and wall time of the report, for the 10,000-test programs that
# bench/tests_run.sh builds (run it once first, or set BIN to a directory holding `ours`
# and, optionally, `gtest`, `doctest`): each command's main process under `strace -c`
# (workers not followed), output to a pipe, then hyperfine (BENCH_RUNS, default 30).
# Beside them, what a start costs whatever the load: the main process's page faults
# (/usr/bin/time %R, median of 5) and, for the listings and one-test starts, its
# instructions (callgrind; BENCH_CALLGRIND=0 leaves them out).
#
#   bench/write_counts.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BIN:-$PWD/build/bench/tests/gen/bin}
runs=${BENCH_RUNS:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clean=(env -i PATH=/usr/bin:/bin "HOME=${HOME:-/}" UNSTABLE_BOOTSTRAP=1)
z="-Z unstable-options"
one=group_0::test_0

commands=(
  "ours --list|$bin/ours --list"
  "ours --exact $one|$bin/ours --exact $one"
  "ours pretty|$bin/ours"
  "ours -q|$bin/ours -q"
  "ours json|$bin/ours $z --format json"
  "ours junit|$bin/ours $z --format junit"
  "ours json, in-process|$bin/ours $z --format json --force-run-in-process"
  "ours junit, in-process|$bin/ours $z --format junit --force-run-in-process"
)
[ -x "$bin/gtest" ] && commands+=("gtest --gtest_list_tests|$bin/gtest --gtest_list_tests"
                                  "gtest one test|$bin/gtest --gtest_filter=group_0.test_0")
[ -x "$bin/doctest" ] && commands+=("doctest --list-test-cases|$bin/doctest --list-test-cases"
                                    "doctest one test|$bin/doctest --test-case=group_0::test_0")

printf 'load before: %s\n\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '| command | write calls | page faults | instructions | median ms |\n|---|---:|---:|---:|---:|\n'
for entry in "${commands[@]}"; do
  name=${entry%%|*}
  command=${entry#*|}
  # shellcheck disable=SC2086
  "${clean[@]}" strace -c -e trace=write -o "$work/strace" $command | cat >/dev/null
  writes=$(awk '$NF == "write" { print $4 }' "$work/strace")
  # shellcheck disable=SC2086
  faults=$(for _ in 1 2 3 4 5; do
    "${clean[@]}" /usr/bin/time -f %R -o "$work/faults" $command >/dev/null 2>&1 || true
    tail -1 "$work/faults"
  done | sort -n | sed -n 3p)
  instructions=""
  case $name in
    *list* | *--exact* | *"one test"*)
      if [ "${BENCH_CALLGRIND:-1}" != 0 ]; then
        # shellcheck disable=SC2086
        instructions=$("${clean[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null $command 2>&1 \
          >/dev/null | awk '/Collected/ { print $4; exit }')
      fi
      ;;
  esac
  # shellcheck disable=SC2086
  hyperfine -N --style none --output=pipe -w 3 -r "$runs" --export-json "$work/t.json" \
    "${clean[*]} $command" >/dev/null 2>&1
  median=$(python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"]*1000))' "$work/t.json")
  printf '| %s | %s | %s | %s | %s |\n' "$name" "${writes:-0}" "$faults" "$instructions" "$median"
done
printf '\nload after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
