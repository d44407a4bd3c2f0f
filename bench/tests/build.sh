# Sourced by the whole-run benchmarks (bench/tests_run.sh, bench/isolation_run.sh,
# bench/bench_run.sh): installs what is missing and builds the runner library and the
# generated test programs; defines the environment timed programs run in and time_group.
#
# Expects: root (the source root), work (the build directory), say. Optional: need (more
# Debian packages the caller wants when their check fails), callgrind (0: no valgrind),
# programs (0: the library only), lib_dir (where the library is built; $work/lib).
# Sets: bin (the programs), libraries (runner's archives and -l flags in link order), jobs,
# clean (the command prefix of that environment).

jobs=$(nproc)
need=(${need[@]+"${need[@]}"})
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v python3 >/dev/null || need+=(python3)
[ "${callgrind:-1}" = 0 ] || command -v valgrind >/dev/null || need+=(valgrind)
[ -x /usr/bin/time ] || need+=(time)
if [ "${programs:-1}" != 0 ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/catch2/catch.hpp ] || need+=(catch2)
  [ -f /usr/include/doctest/doctest.h ] || need+=(doctest-dev)
  [ -f /usr/include/criterion/criterion.h ] || need+=(libcriterion-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  say "installing ${need[*]}"
  . "$root/.ci/packages.sh"
  install_packages "${need[@]}"
fi

mkdir -p "$work"
lib_dir=${lib_dir:-$work/lib}
# The library as a project that links runner::main gets it: optimised like the
# frameworks' programs (-O2), without the project's own tests.
say "building the runner library (-O2)"
cmake -S "$root" -B "$lib_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DRUNNER_TESTS=OFF >"$work/cmake.log"
cmake --build "$lib_dir" -j "$jobs" --target runner_main demo_tests >>"$work/cmake.log"
# The archives and system libraries (-lbacktrace) in the order CMake links demo_tests
# against runner::main.
mapfile -t libraries < <(ninja -C "$lib_dir" -t commands demo_tests | tail -1 | tr ' ' '\n' |
  grep -E '\.a$|^-l' | sed -E "s|^([^-/])|$lib_dir/\1|")
[ ${#libraries[@]} -gt 0 ] || { say "no runner archives found in demo_tests' link line"; exit 1; }

if [ "${programs:-1}" != 0 ]; then
  say "generating and building the test programs (the first build took 29 minutes here)"
  python3 "$root/bench/tests/generate.py" "$work/gen" "$root" "${libraries[@]}"
  ninja -C "$work/gen" -j "$jobs" >"$work/build.log" ||
    { tail -20 "$work/build.log" >&2; exit 1; }
  bin=$work/gen/bin
fi

home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
# Every program runs in this fixed, small environment; a group may add variables.
clean=(env -i PATH=/usr/bin:/bin "HOME=$home")

# time_group INDEX PASS RUNS WARMUP: one hyperfine call for the group groups[INDEX], whose
# commands are the lines "group|name|environment|command" of $plan; the times go to
# $times_dir/INDEX.PASS.json.
time_group() {
  local group=${groups[$1]} args=() group_env="" g name envs command
  while IFS='|' read -r g name envs command; do
    [ "$g" = "$group" ] || continue
    group_env=$envs
    args+=(-n "$name" "$command")
  done <"$plan"
  # shellcheck disable=SC2086
  "${clean[@]}" $group_env hyperfine -N --style none --output=pipe \
    --warmup "$4" --runs "$3" \
    --export-json "$times_dir/$1.$2.json" "${args[@]}" \
    >>"$times_dir/hyperfine.log" 2>&1 || { tail -20 "$times_dir/hyperfine.log" >&2; exit 1; }
}
