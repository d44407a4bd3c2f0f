#!/usr/bin/env bash
# Every whole-run target in one sitting: the 10,000 trivial tests of bench/tests_run.sh
# (ours, GoogleTest's, doctest's) and GoogleTest's sources of them compiled against the
# GoogleTest layer, each command timed by hyperfine (BENCH_RUNS, default 30, output to a
# pipe, in a small fixed environment), then the ratios the targets name. Builds what is
# missing first (bench/tests/build.sh; the peers' programs take minutes on 2 cores).
#
#   bench/targets_run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/bench/tests
runs=${BENCH_RUNS:-30}
say() { printf '== %s\n' "$*" >&2; }
programs=0 callgrind=0
. "$root/bench/tests/build.sh"
python3 "$root/bench/tests/generate.py" "$work/gen" "$root" "${libraries[@]}" >/dev/null
bin=$work/gen/bin
ninja -C "$work/gen" -j "$jobs" "$bin/ours" "$bin/gtest" "$bin/doctest" >"$work/build.log"

# GoogleTest's own sources, unchanged, against the layer.
say "building GoogleTest's sources against the layer"
cmake --build "$lib_dir" -j "$jobs" --target runner_gtest_main >>"$work/cmake.log"
mkdir -p "$work/layer"
for source in "$work"/gen/src/gtest/*.cc; do
  object=$work/layer/$(basename "$source" .cc).o
  [ "$object" -nt "$source" ] && [ "$object" -nt "$lib_dir/src/librunner.a" ] && continue
  printf '%s\n' "$source"
done | xargs -r -P "$jobs" -I{} sh -c 'g++ -std=c++17 -O2 -DNDEBUG -I"$1/include/runner/compat" -I"$1/include" -c "$2" -o "$3/layer/$(basename "$2" .cc).o"' _ "$root" {} "$work"
g++ -O2 -o "$bin/layer" "$work"/layer/*.o "$lib_dir/src/compat/gtest/librunner_gtest_main.a" \
  "$lib_dir/src/compat/gtest/librunner_gtest.a" "$lib_dir/src/librunner.a" -lbacktrace -pthread

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
z="-Z unstable-options"
in_process="$z --force-run-in-process"
commands=(
  "ours -q|$bin/ours -q"
  "ours -q, in-process|$bin/ours -q $in_process"
  "ours -q, 1 thread|$bin/ours -q --test-threads 1"
  "ours -q, 1 thread, in-process|$bin/ours -q --test-threads 1 $in_process"
  "ours pretty|$bin/ours"
  "ours pretty, in-process|$bin/ours $in_process"
  "ours json|$bin/ours $z --format json"
  "ours json, in-process|$bin/ours $z --format json --force-run-in-process"
  "ours junit|$bin/ours $z --format junit"
  "ours junit, in-process|$bin/ours $z --format junit --force-run-in-process"
  "ours --list|$bin/ours --list"
  "ours one test|$bin/ours --exact group_0::test_0"
  "layer|$bin/layer"
  "layer xml|$bin/layer --gtest_output=xml:$out/layer.xml"
  "layer json|$bin/layer $z --format json"
  "gtest|$bin/gtest"
  "gtest xml|$bin/gtest --gtest_output=xml:$out/gtest.xml"
  "gtest json|$bin/gtest --gtest_output=json:$out/gtest.json"
  "gtest list|$bin/gtest --gtest_list_tests"
  "gtest one test|$bin/gtest --gtest_filter=group_0.test_0"
  "doctest|$bin/doctest"
  "doctest list|$bin/doctest --list-test-cases"
  "doctest one test|$bin/doctest --test-case=group_0::test_0"
)
args=()
for entry in "${commands[@]}"; do args+=(-n "${entry%%|*}" "${entry#*|}"); done
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
say "timing ${#commands[@]} commands, $runs runs each"
"${clean[@]}" UNSTABLE_BOOTSTRAP=1 hyperfine -N --style none --output=pipe --warmup 3 --runs "$runs" \
  --export-json "$out/times.json" "${args[@]}" >/dev/null 2>&1
printf 'load average before: %s, after: %s\n\n' "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out/times.json" <<'PY'
import json, statistics, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ms = {name: statistics.median(r["times"]) * 1000 for name, r in results.items()}
print("| command | median ms | cpu ms (mean) |\n|---|---:|---:|")
for name, r in results.items():
    print(f"| {name} | {ms[name]:.1f} | {(r['user'] + r['system']) * 1000:.1f} |")
def ratio(a, b): return ms[a] / ms[b]
fastest = lambda *names: min(ms[n] for n in names)
rows = [
    ("isolated ≤ 1.5 × in-process, one thread", ratio("ours -q, 1 thread", "ours -q, 1 thread, in-process"), 1.5),
    ("JSON ≤ JUnit per test, worker mode", ratio("ours json", "ours junit"), 1.0),
    ("JSON ≤ JUnit per test, in-process", ratio("ours json, in-process", "ours junit, in-process"), 1.0),
]
for form in ("-q", "pretty", "json", "junit"):
    rows.append((f"{form}: worker ≤ 1.2 × in-process", ratio(f"ours {form}", f"ours {form}, in-process"), 1.2))
rows += [
    ("pretty ≤ 0.5 × GoogleTest", ratio("ours pretty", "gtest"), 0.5),
    ("--list ≤ 0.5 × fastest peer's listing", ms["ours --list"] / fastest("gtest list", "doctest list"), 0.5),
    ("one test by name ≤ 0.5 × fastest peer's", ms["ours one test"] / fastest("gtest one test", "doctest one test"), 0.5),
    ("layer ≤ 1.1 × native, default report", ratio("layer", "ours pretty"), 1.1),
    ("layer ≤ 1.1 × native, XML / JUnit", ratio("layer xml", "ours junit"), 1.1),
    ("layer ≤ 1.1 × native, JSON", ratio("layer json", "ours json"), 1.1),
    ("layer ≤ 0.5 × GoogleTest, default report", ratio("layer", "gtest"), 0.5),
    ("layer ≤ 0.5 × GoogleTest, XML", ratio("layer xml", "gtest xml"), 0.5),
    ("layer ≤ 0.5 × GoogleTest, JSON", ratio("layer json", "gtest json"), 0.5),
]
print("\n| target | ratio of medians | verdict |\n|---|---:|---|")
for name, value, limit in rows:
    print(f"| {name} | {value:.2f} | {'met' if value <= limit else 'not met'} |")
PY
