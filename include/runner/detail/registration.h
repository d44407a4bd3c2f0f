#pragma once

// How TEST and BENCH register a test: each places a descriptor in one section of the
// program, and the harness reads them all at start. On x86-64 they are built entirely at
// compile time and hold no pointer: no code runs per test before main and the loader
// writes none of them, so a program with many tests starts quickly.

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

// What a test is besides its code, read-only and without pointers: the loader writes no
// page of it when the program starts. Its texts follow it in the same object (see
// SizedTestRecord), each followed by a NUL byte: the name, the file, and the marks'
// ignore reason, expected panic and tags.
struct TestRecord {
  enum Flag : std::uint8_t { kIgnored = 1, kShouldPanic = 2, kIntegration = 4, kBenchmark = 8 };

  std::uint32_t line = 0;
  std::uint32_t name_size = 0;
  std::uint32_t file_size = 0;
  std::uint32_t ignore_reason_size = 0;
  std::uint32_t expected_panic_size = 0;
  std::uint32_t tags_size = 0;
  std::uint32_t timeout_ms = 0;  // 0: none
  std::uint32_t death_value = 0;  // the exit status or the signal
  std::uint32_t retries = 0;
  std::uint8_t flags = 0;
  std::uint8_t death = 0;  // as in Marks

  const char* name() const { return reinterpret_cast<const char*>(this + 1); }
  const char* file() const { return name() + name_size + 1; }
  const char* ignore_reason() const { return file() + file_size + 1; }
  const char* expected_panic() const { return ignore_reason() + ignore_reason_size + 1; }
  const char* tags() const { return expected_panic() + expected_panic_size + 1; }
};

template <std::size_t TextSize>
struct SizedTestRecord {
  TestRecord head;
  char text[TextSize];
};

constexpr std::uint32_t text_size(const char* text) {
  std::uint32_t size = 0;
  if (text != nullptr) {
    while (text[size] != '\0') ++size;
  }
  return size;
}

// The bytes of a record's texts, their NUL bytes included.
constexpr std::size_t record_text_size(std::uint32_t name_size, const char* file, const Marks& marks) {
  return name_size + text_size(file) + text_size(marks.ignore_reason) + text_size(marks.expected_panic) +
         text_size(marks.tags) + 5;
}

template <std::size_t TextSize>
constexpr SizedTestRecord<TextSize> test_record(const char* name, std::uint32_t name_size, const char* file,
                                                std::uint32_t line, const Marks& marks, bool benchmark) {
  static_assert(offsetof(SizedTestRecord<TextSize>, text) == sizeof(TestRecord), "the texts follow the record");
  SizedTestRecord<TextSize> record{};
  TestRecord& head = record.head;
  head.line = line;
  head.name_size = name_size;
  head.file_size = text_size(file);
  head.ignore_reason_size = text_size(marks.ignore_reason);
  head.expected_panic_size = text_size(marks.expected_panic);
  head.tags_size = text_size(marks.tags);
  head.timeout_ms = marks.timeout_ms;
  head.death_value = marks.death_value;
  head.retries = marks.retries;
  head.flags = static_cast<std::uint8_t>((marks.ignored ? TestRecord::kIgnored : 0) |
                                         (marks.should_panic ? TestRecord::kShouldPanic : 0) |
                                         (marks.integration ? TestRecord::kIntegration : 0) |
                                         (benchmark ? TestRecord::kBenchmark : 0));
  head.death = marks.death;
  std::size_t at = 0;
  const auto put = [&](const char* text, std::uint32_t size) {
    for (std::uint32_t i = 0; i < size; ++i) record.text[at++] = text[i];
    record.text[at++] = '\0';
  };
  put(name, name_size);
  put(file, head.file_size);
  put(marks.ignore_reason, head.ignore_reason_size);
  put(marks.expected_panic, head.expected_panic_size);
  put(marks.tags, head.tags_size);
  return record;
}

// A name's 32-bit FNV-1a hash. Worked out when a test is compiled, it lets a start find
// twins and the names asked for exactly without reading the tests' records.
constexpr std::uint32_t name_hash(const char* text, std::uint32_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::uint32_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(text[i]);
    hash *= 16777619u;
  }
  return hash;
}

// Where the distance held in `field` leads: a descriptor's distances are from the fields
// that hold them, so that none is relocated at start.
inline std::uintptr_t address_from(const std::int32_t& field) {
  return reinterpret_cast<std::uintptr_t>(&field) + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(field));
}

// The distance from `field` to `to`, which lie within 2 GB of each other, as in one program.
inline std::int32_t distance_to(std::uintptr_t to, const std::int32_t& field) {
  return static_cast<std::int32_t>(static_cast<std::intptr_t>(to - reinterpret_cast<std::uintptr_t>(&field)));
}

// A value the compiler must work out, as an assembler operand needs it.
template <std::uint32_t V>
struct Constant {
  static constexpr std::uint32_t value = V;
};

// One registered test, as it lies in the program's "runner_tests" section: where its record
// and its code are, each as a distance from the field that holds it, and its name's hash.
// The assembler works the distances out (see RUNNER_DETAIL_DESCRIPTOR), so the loader
// writes no page of the section at start and a worker shares all of them with the run.
// Twelve bytes aligned to four: those of all files make one array without gaps.
struct TestDescriptor {
  std::int32_t record_at = 0;
  std::int32_t body_at = 0;
  std::uint32_t name_hash = 0;

  const TestRecord& record() const { return *reinterpret_cast<const TestRecord*>(address_from(record_at)); }
  // A plain body's, or a benchmark's (void (*)(Bencher&)) when its record says so.
  void (*test_body() const)() { return reinterpret_cast<void (*)()>(address_from(body_at)); }
  void (*bench_body() const)(Bencher&) { return reinterpret_cast<void (*)(Bencher&)>(address_from(body_at)); }

  // Sets the distances from where this descriptor lies, for one set when the program
  // starts: it must not move after, and lie within 2 GB of both, as in one program.
  void point_at(const TestRecord& record, std::uintptr_t body, std::uint32_t hash) {
    record_at = distance_to(reinterpret_cast<std::uintptr_t>(&record), record_at);
    body_at = distance_to(body, body_at);
    name_hash = hash;
  }
};
static_assert(sizeof(TestDescriptor) == 12 && alignof(TestDescriptor) == 4);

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

// The descriptor of the test whose body is `body` and whose record is `record`, named
// after `id`. On x86-64 the assembler writes it, from a function never called that has a
// section of its own and no coverage counters. Elsewhere, or with
// RUNNER_DETAIL_DESCRIPTORS_AT_START defined, each is set when the program starts, in a
// writable section and aligned to exactly four: compilers align a 12-byte object to eight
// and would leave gaps. Either way the linker keeps it though nothing refers to it.
#if defined(__x86_64__) && !defined(RUNNER_DETAIL_DESCRIPTORS_AT_START)
#define RUNNER_DETAIL_DESCRIPTOR(id, record, body, hash)                                                    \
  [[gnu::used, gnu::cold, gnu::no_profile_instrument_function,                                            \
    gnu::section("runner_descriptor_code")]] static void RUNNER_DETAIL_CAT(id, _descriptor)() {           \
    __asm__(".pushsection runner_tests,\"aR\"\n\t.balign 4\n\t.long %c0 - .\n\t.long %c1 - .\n\t.long %c2\n\t" \
            ".popsection"                                                                                   \
            :                                                                                               \
            : "i"(record), "i"(body), "i"(hash));                                                           \
  }                                                                                                         \
  static_assert(true)
#else
#define RUNNER_DETAIL_DESCRIPTOR(id, record, body, hash)                                                    \
  [[gnu::used, gnu::retain, gnu::section("runner_tests")]] alignas(4) static ::runner::detail::TestDescriptor \
      RUNNER_DETAIL_CAT(id, _descriptor);                                                                   \
  [[maybe_unused]] static const bool RUNNER_DETAIL_CAT(id, _placed) =                                       \
      (RUNNER_DETAIL_CAT(id, _descriptor).point_at(*(record), reinterpret_cast<std::uintptr_t>(body), hash), true)
#endif

// Found wherever TEST is used, without a using-directive in the expansion.
constexpr ::runner::detail::TestName operator""_runner_test_name(const char* text, std::size_t size) {
  return {text, static_cast<std::uint32_t>(size)};
}
