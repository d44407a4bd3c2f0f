#!/usr/bin/env bash
# A parameterised table of 10,000 cases against 10,000 plain tests with the same body:
# whole runs (output to a pipe), in worker processes and in-process, and the compile
# time of each file at -O2.
#
#   bench/table_run.sh
#
# BENCH_RUNS (timed runs per command, default 30) trades time for precision. Built under
# build/bench/table; the runner library is built as bench/tests/build.sh builds it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/bench/table
runs=${BENCH_RUNS:-30}
say() { printf '== %s\n' "$*" >&2; }

programs=0 callgrind=0 . "$root/bench/tests/build.sh"

gen=$work/gen
mkdir -p "$gen"
python3 - "$gen" <<'PY'
import sys
out = sys.argv[1]
n = 10_000
with open(f"{out}/plain.cc", "w") as f:
    f.write("#include <runner/test.h>\n\n")
    for i in range(n):
        f.write(f'TEST("plain::case_{i}") {{ CHECK({i} + 1 > {i}); }}\n')
with open(f"{out}/table.cc", "w") as f:
    f.write("#include <runner/parameterised.h>\n\nnamespace {\nconstexpr int kValues[] = {\n")
    f.write(",\n".join(str(i) for i in range(n)))
    f.write("};\n}  // namespace\n\nTEST_P(\"table::case\", kValues) { CHECK(param + 1 > param); }\n")
PY

compile_times=()
for name in plain table; do
  say "compiling $name.cc"
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$work/$name.time" \
    g++ -std=c++17 -O2 -I"$root/include" -c "$gen/$name.cc" -o "$gen/$name.o"
  g++ -o "$gen/$name" "$gen/$name.o" "${libraries[@]}" -pthread
  compile_times+=("$name $(cat "$work/$name.time")")
done

unstable=UNSTABLE_BOOTSTRAP=1
in_process="-Z unstable-options --force-run-in-process"
say "timing whole runs ($runs each)"
"${clean[@]}" $unstable hyperfine -N --style none --output=pipe --warmup 3 --runs "$runs" \
  --export-json "$work/times.json" \
  -n "plain, workers" "$gen/plain" -n "table, workers" "$gen/table" \
  -n "plain, in-process" "$gen/plain $in_process" -n "table, in-process" "$gen/table $in_process" \
  >"$work/hyperfine.log" 2>&1 || { tail -20 "$work/hyperfine.log" >&2; exit 1; }

python3 - "$work/times.json" "${compile_times[@]}" <<'PY'
import json, statistics, sys
results = {r["command"]: statistics.median(r["times"]) * 1000 for r in json.load(open(sys.argv[1]))["results"]}
print("| program | median ms | table / plain |")
print("|---|---:|---:|")
for mode in ("workers", "in-process"):
    plain, table = results[f"plain, {mode}"], results[f"table, {mode}"]
    print(f"| plain, {mode} | {plain:.1f} | |")
    print(f"| table, {mode} | {table:.1f} | {table / plain:.2f} |")
print()
print("| file | compile user s | system s |")
print("|---|---:|---:|")
for entry in sys.argv[2:]:
    name, user, system = entry.split()
    print(f"| {name}.cc | {user} | {system} |")
PY
