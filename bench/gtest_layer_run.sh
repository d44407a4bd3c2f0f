#!/usr/bin/env bash
# The same GoogleTest source built against GoogleTest and against the harness's GoogleTest
# layer: the compile time of each file, and a whole run of the program in each output
# format, the two in turns.
#
#   bench/gtest_layer_run.sh [BUILD_DIR]
#
# BUILD_DIR is a configured build of this project whose runner_gtest_main is built there
# (default build/default; an optimised one gives fairer run times). BENCH_TESTS (default
# 1000, in files of 500) sizes the program; BENCH_RUNS (default 20) the timed runs. Needs
# libgtest-dev, g++, hyperfine and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build/default}")
work=$root/build/bench/gtest_layer
tests=${BENCH_TESTS:-1000}
runs=${BENCH_RUNS:-20}
per_file=500
files=$(( (tests + per_file - 1) / per_file ))
mkdir -p "$work"

cmake --build "$build" --target runner_gtest_main >/dev/null
mapfile -t layer_libs < <(ninja -C "$build" -t commands gtest_sample2_layer | tail -1 | tr ' ' '\n' |
  grep -E '\.a$|^-l' | sed -E "s|^([^-/])|$build/\1|")

for ((f = 0; f < files; ++f)); do
  python3 - "$work/tests_$f.cc" "$f" "$per_file" <<'PY'
import sys
path, index, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lines = ["#include <gtest/gtest.h>\n"]
for t in range(count):
    lines.append(f"TEST(group_{index}_{t // 100}, test_{t % 100}) {{ const int value = {t}; EXPECT_EQ(value + 1, {t + 1}); }}\n")
open(path, "w").write("".join(lines))
PY
done

flags=(-std=c++17 -O2 -DNDEBUG)
compile() {  # SIDE FILE: prints the compiler's user CPU seconds
  local include=()
  [ "$1" = layer ] && include=(-I"$root/include/runner/compat" -I"$root/include")
  /usr/bin/time -f %U -o "$work/time" g++ "${flags[@]}" "${include[@]}" -c "$2" -o "${2%.cc}.$1.o"
  cat "$work/time"
}
printf '| file | GoogleTest s | layer s |\n|---|---:|---:|\n'
for ((f = 0; f < files; ++f)); do
  src=$work/tests_$f.cc
  real=$(compile real "$src")
  layer=$(compile layer "$src")
  printf '| %s tests | %s | %s |\n' "$per_file" "$real" "$layer"
done
g++ "$work"/tests_*.real.o -o "$work/real" -lgtest_main -lgtest -pthread
g++ "$work"/tests_*.layer.o -o "$work/layer" "${layer_libs[@]}" -pthread

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
clean=(env -i PATH=/usr/bin:/bin "HOME=$home")
for format in pretty junit json; do
  case $format in
    pretty) real_args="" layer_args="" ;;
    junit) real_args="--gtest_output=xml:$work/real.xml" layer_args="--gtest_output=xml:$work/layer.xml" ;;
    json) real_args="--gtest_output=json:$work/real.json" layer_args="-Z unstable-options --format json" ;;
  esac
  hyperfine -N -w 2 -r "$runs" --export-json "$work/$format.json" --output=null \
    -n "GoogleTest $format" "${clean[*]} $work/real $real_args" \
    -n "layer $format" "${clean[*]} UNSTABLE_BOOTSTRAP=1 $work/layer $layer_args" >/dev/null
  python3 - "$work/$format.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
medians = {r["command"]: r["median"] * 1000 for r in results}
(real_name, real), (layer_name, layer) = medians.items()
print(f"| {layer_name} | {layer:.2f} ms | {real_name} | {real:.2f} ms | layer / GoogleTest {layer / real:.2f} |")
PY
done
