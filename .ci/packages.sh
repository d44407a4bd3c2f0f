# Sourced by the scripts that set up what they need. Nothing here ever removes a package:
# apt runs with --no-remove, so an install that would take another package away fails
# instead, and the fuzz build's libc++ 16, whose runtime cannot be installed beside
# clang 14's, is unpacked into the build tree rather than installed.
#
#   provide GROUP...   installs what the groups need and the machine lacks; prints one
#                      line naming it, nothing when nothing was missing
#
# Groups: build (the test command), suite (what the tests use), memcheck, fuzz.
# apt's own output goes to build/setup.log and is shown only when it fails.

setup_log=$PWD/build/setup.log
fuzz_libcxx=build/fuzz-libc++
apt_updated=
fuzz_libcxx_packages=(libc++-16-dev libc++1-16 libc++abi-16-dev libc++abi1-16 libunwind-16 libunwind-16-dev)

# missing_packages GROUP...: the Debian packages the groups need that are not installed.
missing_packages() {
  local group
  for group in "$@"; do
    case $group in
      build)
        command -v cmake >/dev/null || echo cmake
        command -v ninja >/dev/null || echo ninja-build
        command -v g++ >/dev/null || echo g++
        [ -f /usr/include/gtest/gtest.h ] || echo libgtest-dev ;;
      suite)
        # tic compiles the terminal fixtures; jq and xmllint parse the JSON and XML
        # reports; xterm-direct is the installed description with direct colour; python3
        # runs the benchmark comparison script; man, zsh and fish read the generated man
        # page and completions; pkg-config reads the installed package's .pc files.
        command -v tic >/dev/null || echo ncurses-bin
        [ -x /usr/bin/python3 ] || echo python3
        command -v jq >/dev/null || echo jq
        command -v xmllint >/dev/null || echo libxml2-utils
        [ -f /usr/share/terminfo/x/xterm-direct ] || echo ncurses-term
        command -v man >/dev/null || echo man-db
        command -v zsh >/dev/null || echo zsh
        command -v fish >/dev/null || echo fish
        command -v pkg-config >/dev/null || echo pkgconf
        # lintian checks the Debian package that cpack makes of the build tree.
        command -v lintian >/dev/null || echo lintian
        # The mocking example builds against trompeloeil.
        [ -f /usr/include/trompeloeil.hpp ] || echo libtrompeloeil-cpp-dev
        # bench/compile_run.sh sets our header's compile cost against doctest's.
        [ -f /usr/include/doctest/doctest.h ] || echo doctest-dev
        # The coverage tests build a program with clang's source-based coverage and read
        # both its profile and gcov's data (jq above).
        command -v clang++-14 >/dev/null || echo clang-14
        compgen -G '/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.profile-x86_64.a' >/dev/null ||
          echo libclang-rt-14-dev
        command -v llvm-profdata-14 >/dev/null || echo llvm-14
        # The Bazel example runs offline on Debian's Bazel and the rule sets it would
        # otherwise download.
        command -v bazel >/dev/null || echo bazel-bootstrap
        [ -d /usr/share/bazel/rules/cc ] || echo bazel-rules-cc
        [ -d /usr/share/bazel/rules/java ] || echo bazel-rules-java
        [ -d /usr/share/bazel/tools/platforms ] || echo bazel-platforms
        [ -d /usr/share/bazel/tools/skylib ] || echo bazel-skylib ;;
      memcheck)
        command -v valgrind >/dev/null || echo valgrind ;;
      fuzz)
        command -v clang++-16 >/dev/null || echo clang-16
        [ -e /usr/lib/llvm-16/lib/clang/16/lib/linux/libclang_rt.fuzzer-x86_64.a ] ||
          echo libclang-rt-16-dev ;;
      *) echo "missing_packages: no group named $group" >&2; return 2 ;;
    esac
  done
}

apt_quietly() {
  DEBIAN_FRONTEND=noninteractive apt-get -qq -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0 "$@" \
    >>"$setup_log" 2>&1
}

apt_update() {
  [ -z "$apt_updated" ] || return 0
  apt_quietly update || setup_failed "apt-get update failed" || return
  apt_updated=1
}

setup_failed() {
  echo "$1; the end of $setup_log:" >&2
  tail -20 "$setup_log" >&2
  return 1
}

# install_packages PACKAGE...: installs them without removing anything.
install_packages() {
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: $*; as root: apt-get install --no-remove $*" >&2
    return 1
  fi
  mkdir -p "$(dirname "$setup_log")"
  apt_update || return
  apt_quietly install -y --no-remove "$@" || setup_failed "installing $* failed" || return
}

# Unpacks libc++ 16 into $fuzz_libcxx unless it is there already; the fuzz preset points
# clang at it. Prints the packages it unpacked.
unpack_fuzz_libcxx() {
  [ -e "$fuzz_libcxx/usr/lib/llvm-16/include/c++/v1/expected" ] &&
    [ -e "$fuzz_libcxx/usr/lib/llvm-16/lib/libc++.so.1" ] && return 0
  mkdir -p "$(dirname "$setup_log")"
  local debs
  debs=$(mktemp -d "${fuzz_libcxx}.XXXXXX")
  # apt's sandbox user may not write to the build tree; the download is verified all the same.
  if [ "$(id -u)" -eq 0 ]; then apt_update || { rm -rf "$debs"; return 1; }; fi
  if ! (cd "$debs" && apt_quietly -o APT::Sandbox::User=root download "${fuzz_libcxx_packages[@]}"); then
    rm -rf "$debs"
    setup_failed "downloading ${fuzz_libcxx_packages[*]} failed" || return
  fi
  rm -rf "$fuzz_libcxx"
  local deb
  for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$fuzz_libcxx"; done
  rm -rf "$debs"
  echo "${fuzz_libcxx_packages[*]}"
}

provide() {
  local packages unpacked=
  mapfile -t packages < <(missing_packages "$@")
  install_packages "${packages[@]}" || return
  case " $* " in *" fuzz "*) unpacked=$(unpack_fuzz_libcxx) || return ;; esac
  local line=
  [ ${#packages[@]} -eq 0 ] || line="installed ${packages[*]}"
  [ -z "$unpacked" ] || line="${line:+$line; }unpacked $unpacked into $fuzz_libcxx"
  [ -z "$line" ] || echo "$line"
}
