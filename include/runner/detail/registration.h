#pragma once

// How TEST and BENCH register a test: each places a descriptor, built entirely at
// compile time, in one section of the program; the harness reads them all at start.
// No code runs per test before main, so a program with many tests starts quickly.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace runner {

class Bencher;

// What can be said about a test after its name.
namespace detail {
// What TEST applies its first mark to, so that a name there is looked up only once the
// test's own name is known to be a literal (see RUNNER_DETAIL_TEST in <runner/test.h>).
struct MarkTag {};
}  // namespace detail

struct Mark {
  enum class Kind : unsigned char { Ignore, ShouldPanic, Integration, Timeout, ExitsWith, KilledBy, Retry, Tags };
  Kind kind;
  const char* text = nullptr;
  unsigned value = 0;  // milliseconds, an exit status, a signal, a number of attempts

  constexpr Mark operator()(detail::MarkTag) const { return *this; }
};

namespace detail {

// The marks of one test, folded together.
struct Marks {
  bool ignored = false;
  bool should_panic = false;
  bool integration = false;
  const char* ignore_reason = nullptr;
  const char* expected_panic = nullptr;
  unsigned timeout_ms = 0;  // 0: none
  // How a death test's process must end: 0 not a death test, 1 exit, 2 signal.
  unsigned char death = 0;
  unsigned death_value = 0;  // the exit status or the signal
  unsigned retries = 0;  // further attempts after a failure
  const char* tags = nullptr;

  constexpr Marks() = default;
  constexpr Marks(std::initializer_list<Mark> marks) : Marks(marks.begin(), marks.size()) {}
  constexpr Marks(const Mark* marks, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const Mark& mark = marks[i];
      switch (mark.kind) {
        case Mark::Kind::Ignore:
          ignored = true;
          ignore_reason = mark.text;
          break;
        case Mark::Kind::ShouldPanic:
          should_panic = true;
          expected_panic = mark.text;
          break;
        case Mark::Kind::Integration: integration = true; break;
        case Mark::Kind::Timeout: timeout_ms = mark.value; break;
        case Mark::Kind::ExitsWith:
          death = 1;
          death_value = mark.value;
          break;
        case Mark::Kind::KilledBy:
          death = 2;
          death_value = mark.value;
          break;
        case Mark::Kind::Retry: retries = mark.value; break;
        case Mark::Kind::Tags: tags = mark.text; break;
      }
    }
  }
};

// One registered test, as it lies in the program's "runner_tests" section. Compilers
// align large objects to 32 bytes; a size that is a multiple of that keeps the
// descriptors of all files one array without gaps.
struct alignas(32) TestDescriptor {
  const char* name;  // followed by a NUL byte
  std::uint32_t name_size;
  std::uint32_t line;
  const char* file;
  void (*test)();
  void (*bench)(Bencher&);
  Marks marks;
};
static_assert(sizeof(TestDescriptor) % 32 == 0);

// The marks after a test's name (or a benchmark's bencher, or a case table), which is
// skipped.
template <typename First, typename... M>
constexpr Marks marks_after(const First&, M... marks) {
  return Marks{static_cast<Mark>(marks)...};
}

// TEST's marks end with this, so that the name before them can be left out of the list
// even when no mark follows it.
struct EndOfMarks {
  constexpr operator Mark() const { return {}; }
  constexpr EndOfMarks operator()(MarkTag) const { return {}; }
};

// The list ends with two of them: the macro takes the first mark apart from the rest.
template <typename... M>
constexpr Marks marks_before_end(M... marks) {
  const Mark list[] = {static_cast<Mark>(marks)...};
  return Marks(list, sizeof...(M) - 2);
}

// Whatever `of` would give, made only when the test's name is a literal: otherwise the
// name's check fails alone, without errors about what TEST(Suite, Name) names.
template <bool quoted, typename T, typename Of>
constexpr T when_quoted(Of of) {
  if constexpr (quoted) {
    return of(MarkTag{});
  } else {
    return T{};
  }
}

// A test's name in quotes is a string literal; anything else is GoogleTest's habit of
// TEST(Suite, Name), which TEST's check names.
constexpr bool quoted_name(const char* spelling) {
  while (*spelling == 'u' || *spelling == 'U' || *spelling == 'L' || *spelling == 'R' || *spelling == '8') ++spelling;
  return *spelling == '"';
}

// A test's name and its length, from the literal TEST was given.
struct TestName {
  const char* text = "";
  std::uint32_t size = 0;

  constexpr TestName operator()(MarkTag) const { return *this; }
};

#if defined(__GNUC__) && !defined(__clang__)
// Never called. In a file built with GCC's --coverage the call becomes one to gcov's
// execv wrapper, which links in the runtime's dump and reset: the harness reaches them
// through weak references so that tests run in worker processes keep their counts.
// Without coverage it refers to execv, which the C library has anyway.
[[gnu::used]] inline void link_coverage_dump() {
  static char* const no_arguments[] = {nullptr};
  __builtin_execv("", no_arguments);
}
#endif

}  // namespace detail
}  // namespace runner

// Kept by the linker even when nothing refers to it; GCC and clang leave variables in
// named sections out of AddressSanitizer's padding, so the section stays an array.
#define RUNNER_DETAIL_DESCRIPTOR(variable) \
  [[gnu::used, gnu::retain, gnu::section("runner_tests")]] static constexpr ::runner::detail::TestDescriptor variable

// Found wherever TEST is used, without a using-directive in the expansion.
constexpr ::runner::detail::TestName operator""_runner_test_name(const char* text, std::size_t size) {
  return {text, static_cast<std::uint32_t>(size)};
}
