#!/usr/bin/env bash
# What each report format costs on the 10,000 trivial tests that bench/tests_run.sh builds
# (run it once first, or set BIN to a directory holding `ours` and, optionally, `gtest`):
# instructions (callgrind; in-process whole, and in worker mode the main process and the
# workers apart), then wall time of every format in worker mode and in-process, output to
# a pipe, over BENCH_ROUNDS passes (default 5) of BENCH_RUNS runs (default 10) each that
# take all commands in turn, so load from elsewhere falls on each alike. BENCH_CALLGRIND=0
# leaves out the instructions.
#
#   bench/format_costs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BIN:-$PWD/build/bench/tests/gen/bin}
runs=${BENCH_RUNS:-10}
rounds=${BENCH_ROUNDS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clean=(env -i PATH=/usr/bin:/bin "HOME=${HOME:-/}" UNSTABLE_BOOTSTRAP=1)
z="-Z unstable-options"
formats=("pretty|" "terse|-q" "json|$z --format json" "junit|$z --format junit")
# The same arguments run in-process: -Z given once.
in_process() { case "$1" in *"$z"*) echo "$1 --force-run-in-process" ;; *) echo "$1 $z --force-run-in-process" ;; esac; }

instructions() {  # the total of every callgrind file given
  awk '/^summary:/ { total += $2 } END { printf "%d", total }' "$@"
}

printf 'load before: %s\n\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
if [ "${BENCH_CALLGRIND:-1}" != 0 ]; then
printf '| format | in-process | worker mode: main process | worker mode: workers |\n|---|---:|---:|---|\n'
for entry in "${formats[@]}"; do
  name=${entry%%|*}
  args=${entry#*|}
  rm -f "$work"/*.cg
  # shellcheck disable=SC2086
  "${clean[@]}" valgrind --tool=callgrind --callgrind-out-file="$work/in.cg" "$bin/ours" $(in_process "$args") \
    2>/dev/null | cat >/dev/null
  # shellcheck disable=SC2086
  "${clean[@]}" valgrind --tool=callgrind --trace-children=no --callgrind-out-file="$work/main.cg" "$bin/ours" \
    $args 2>/dev/null | cat >/dev/null
  # shellcheck disable=SC2086
  "${clean[@]}" valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/all.%p.cg" "$bin/ours" \
    $args 2>/dev/null | cat >/dev/null
  # A worker's file counts what the main process did before forking it, too (the start):
  main=$(instructions "$work/main.cg")
  total=$(instructions "$work"/all.*.cg)
  processes=$(ls "$work"/all.*.cg | wc -l)
  printf '| %s | %s | %s | %s in %s (each with the start it inherited) |\n' "$name" "$(instructions "$work/in.cg")" \
    "$main" "$((total - main))" "$((processes - 1))"
done
fi

commands=()
names=()
for entry in "${formats[@]}"; do
  name=${entry%%|*}
  args=${entry#*|}
  names+=("$name, worker mode" "$name, in-process")
  commands+=("${clean[*]} $bin/ours $args" "${clean[*]} $bin/ours $(in_process "$args")")
done
if [ -x "$bin/gtest" ]; then
  names+=("gtest")
  commands+=("${clean[*]} $bin/gtest")
fi
for round in $(seq "$rounds"); do
  for i in "${!commands[@]}"; do
    hyperfine -N --style none --output=pipe -w 1 -r "$runs" --export-json "$work/t.$i.$round.json" \
      "${commands[$i]}" >/dev/null 2>&1
  done
done
printf '\n| command | median ms | worker / in-process |\n|---|---:|---:|\n'
python3 - "$work" "$rounds" "${names[@]}" <<'EOF'
import json, statistics, sys
work, rounds, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
medians = []
for i, name in enumerate(names):
    times = []
    for r in range(1, rounds + 1):
        times += json.load(open(f"{work}/t.{i}.{r}.json"))["results"][0]["times"]
    medians.append(statistics.median(times) * 1000)
for i, name in enumerate(names):
    ratio = ""
    if name.endswith("worker mode"):
        ratio = "%.2f" % (medians[i] / medians[i + 1])
    print("| %s | %.1f | %s |" % (name, medians[i], ratio))
EOF
printf '\nload after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
