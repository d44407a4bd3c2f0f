#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a while, one after another.
#
#   fuzz/run.sh [seconds-per-target] [target...]
#
# Targets are the names of fuzz/<name>.cc (default: all). Each run starts from the seeds
# in fuzz/corpus/<name>/ plus what earlier runs found (build/fuzz/corpus/<name>/, never
# committed); a crash, leak, sanitizer report or hang is saved under
# build/fuzz/findings/<name>/. Exits 1 when any target found something in this run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
case $seconds in '' | *[!0-9]*) echo "usage: fuzz/run.sh [seconds-per-target] [target...]" >&2; exit 2 ;; esac

. .ci/packages.sh
provide fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*.cc; do targets+=("$(basename "$source" .cc)"); done
fi

status=0
passed=0
failed=0
for target in "${targets[@]}"; do
  binary=build/fuzz/fuzz/fuzz_$target
  [ -x "$binary" ] || { echo "no fuzz target named $target" >&2; exit 2; }
  work=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  log=build/fuzz/logs/$target.log
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  since=$findings/.started
  touch "$since"
  options=()
  [ -f "fuzz/$target.dict" ] && options+=("-dict=fuzz/$target.dict")

  echo "== $target: ${seconds}s"
  # Exit codes: libFuzzer's own error code for crashes and leaks, -timeout's for hangs.
  fuzz_status=0
  "$binary" "${options[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" \
    >"$log" 2>&1 || fuzz_status=$?

  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  found=$(find "$findings" -type f -newer "$since" | wc -l)
  echo "   executions: ${runs:-?}   last status line: ${last:-none}"
  echo "   corpus: $(find "$work" -type f | wc -l) files   findings: $found   exit: $fuzz_status"
  if [ "$fuzz_status" -eq 0 ] && [ "$found" -eq 0 ]; then
    passed=$((passed + 1))
  else
    status=1
    failed=$((failed + 1))
    grep -E -m 5 'ERROR: |runtime error|SUMMARY|Test unit written' "$log" | sed 's/^/   /' || true
    echo "   full log: $log; reproduce: $binary <file from $findings>"
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
