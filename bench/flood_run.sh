#!/usr/bin/env bash
# What misbehaving tests cost the run: peak memory of one passing test that writes 1 MB or
# 1 GB in 1 MB writes, in worker processes and in-process, on one and two threads; and
# the time of 2,000 trivial tests in worker processes against in-process, in turns.
#
#   bench/flood_run.sh
#
# Uses the default preset's build (configured and built here if needed). FLOOD_RUNS
# (default 3) runs per memory figure, of which the median is shown; BENCH_RUNS (default
# 30) timed runs of each 2,000-test command (hyperfine).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${FLOOD_RUNS:-3}
paired=${BENCH_RUNS:-30}
build=build/default
[ -d "$build" ] || cmake --preset default >/dev/null
cmake --build "$build" --target flood_tests many_tests >/dev/null
fixtures=$build/tests/exec/fixtures
# The in-process option is unstable: the bootstrap variable lets it through.
clean=(env -i PATH=/usr/bin:/bin UNSTABLE_BOOTSTRAP=1)
in_process=(-Z unstable-options --force-run-in-process)
peak_file=$(mktemp)
trap 'rm -f "$peak_file"' EXIT

# peak_kib MB THREADS MODE...: median peak resident set (KiB) of the run.
peak_kib() {
  local megabytes=$1 threads=$2
  shift 2
  local i peaks=()
  for ((i = 0; i < runs; i++)); do
    # In-process, writes straight to descriptor 1 pass the capture and go to standard
    # error: both streams go to /dev/null, the figure to a file of its own.
    "${clean[@]}" BIG_WRITES_MB="$megabytes" /usr/bin/time -f %M -o "$peak_file" \
      "$fixtures/flood_tests" --exact flood::passes_in_megabyte_writes --test-threads "$threads" "$@" \
      >/dev/null 2>&1
    peaks+=("$(tail -1 "$peak_file")")
  done
  printf '%s\n' "${peaks[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

echo "| mode | threads | 1 MB flood KiB | 1 GB flood KiB | ratio |"
echo "|---|---:|---:|---:|---:|"
for mode in worker in-process; do
  extra=()
  [ "$mode" = worker ] || extra=("${in_process[@]}")
  for threads in 1 2; do
    small=$(peak_kib 1 "$threads" ${extra[@]+"${extra[@]}"})
    large=$(peak_kib 1024 "$threads" ${extra[@]+"${extra[@]}"})
    echo "| $mode | $threads | $small | $large | $(python3 -c "print(f'{$large / $small:.2f}')") |"
  done
done

echo
echo "2,000 trivial tests, one thread: worker processes (the default) against in-process"
command -v hyperfine >/dev/null || { . .ci/packages.sh && install_packages hyperfine; }
"${clean[@]}" hyperfine -N --style basic --warmup 3 --runs "$paired" \
  -n worker "$fixtures/many_tests --test-threads 1" \
  -n in-process "$fixtures/many_tests --test-threads 1 ${in_process[*]}" 2>&1 | grep -v '^ *$'
