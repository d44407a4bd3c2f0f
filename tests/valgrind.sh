#!/usr/bin/env bash
# Runs the built runner under valgrind's memcheck for a set of representative invocations
# and fails when memcheck reports any error or leak, or the exit status is not the
# expected one. Builds the default preset's runner first.
#
#   tests/valgrind.sh
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/packages.sh
provide build memcheck

[ -f build/default/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target runner >/dev/null
runner=$PWD/build/default/runner
logs=$PWD/build/valgrind
rm -rf "$logs"
mkdir -p "$logs"

# A compiled terminal description with colours, setaf, setab and sgr0, so the terminal
# sink reads a file and expands capability strings.
terminfo=$logs/terminfo
mkdir -p "$terminfo/v"
{
  le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }
  sgr0='\x1b[0m' setaf='\x1b[3%p1%dm' setab='\x1b[4%p1%dm'
  bytes() { printf '%b' "$1" | wc -c; }
  setaf_at=$(($(bytes "$sgr0") + 1))
  setab_at=$((setaf_at + $(bytes "$setaf") + 1))
  table_size=$((setab_at + $(bytes "$setab") + 1))
  name=vg-colour
  # Names size counts the terminating 0; no booleans, so padding follows an odd size.
  le16 282; le16 $((${#name} + 1)); le16 0; le16 14; le16 361; le16 "$table_size"
  printf '%s\0' "$name"
  (((${#name} + 1) % 2 == 1)) && printf '\0'
  for ((slot = 0; slot < 13; slot++)); do le16 65535; done
  le16 8
  for ((slot = 0; slot < 361; slot++)); do
    case $slot in
      39) le16 0 ;;
      359) le16 "$setaf_at" ;;
      360) le16 "$setab_at" ;;
      *) le16 65535 ;;
    esac
  done
  printf '%b\0' "$sgr0" "$setaf" "$setab"
} >"$terminfo/v/vg-colour"

passed=0
failed=0
# check NAME EXPECTED-STATUS [NAME=VALUE...] -- ARGS...
check() {
  local name=$1 expected=$2
  shift 2
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  local status=0
  env -i "${env[@]}" valgrind --quiet --error-exitcode=1 --leak-check=full \
    --log-file="$logs/$name.log" "$runner" "$@" >"$logs/$name.out" 2>"$logs/$name.err" || status=$?
  if [ "$status" -eq "$expected" ] && [ ! -s "$logs/$name.log" ]; then
    passed=$((passed + 1))
    echo "ok   $name (status $status)"
  else
    failed=$((failed + 1))
    echo "FAIL $name: status $status, expected $expected; memcheck said:"
    sed 's/^/     /' "$logs/$name.log"
  fi
}

check default_run 0 --
check list 0 -- --list
check help 0 -- --help
check option_error 101 -- --bogus
check invalid_utf8_argument 101 -- $'\xff'
check invalid_utf8_argument_with_backtrace 101 RUNNER_BACKTRACE=1 -- $'\xff'
# Only worth its name if the debug information was read and the frames named.
if ! grep -q '^ *[0-9]*: read_arguments' "$logs/invalid_utf8_argument_with_backtrace.err"; then
  failed=$((failed + 1))
  echo "FAIL invalid_utf8_argument_with_backtrace: no symbolised frame in its report"
fi
check malformed_test_threads 101 TEST_THREADS=abc --
check log_file_missing_directory 101 -- --logfile "$logs/missing/log.txt"
check terminal_colour 0 TERM=vg-colour "TERMINFO=$terminfo" -- --color always
# The colour case is only worth its name if the description was read and expanded.
if ! grep -q $'\e\\[32mok\e\\[0m' "$logs/terminal_colour.out"; then
  failed=$((failed + 1))
  echo "FAIL terminal_colour: no coloured \"ok\" in its output"
fi
check terminal_listing 0 TERM=vg-colour "TERMINFO=$terminfo" -- --list --color always
check terse 0 -- --format terse
check json 0 UNSTABLE_BOOTSTRAP=1 -- -Z unstable-options --format json
check junit 0 UNSTABLE_BOOTSTRAP=1 -- -Z unstable-options --format junit
check json_listing 0 UNSTABLE_BOOTSTRAP=1 -- -Z unstable-options --format json --list
check shuffled 0 UNSTABLE_BOOTSTRAP=1 TEST_TIME_UNIT=5,10 -- -Z unstable-options --shuffle --report-time

echo "memcheck: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
