#pragma once

// Tests for the harness: define them anywhere, and the harness finds them.
//
//   #include <runner/test.h>
//
//   TEST("parser::rejects_empty_input") {
//     REQUIRE(parse("").has_value() == false);
//   }
//
//   TEST("net::fetches_index", ignore("needs the network")) { ... }
//   TEST("math::divides_by_zero", should_panic("division by zero")) { ... }
//   TEST("db::migrates", integration) { ... }
//   TEST("net::answers", timeout_ms(250)) { ... }
//   TEST("args::aborts_on_null", killed_by(SIGABRT)) { parse(nullptr); }
//   TEST("net::reconnects", retry(2), tags("net slow")) { ... }
//
// A name is any text; by convention a path of "::"-separated segments. Link the
// `runner::main` library for a ready-made main, or call runner::main from your own.

#include <runner/bench.h>
#include <runner/check.h>
#include <runner/detail/registration.h>

namespace runner {

inline namespace marks {

struct IgnoreMark {
  constexpr operator Mark() const { return {Mark::Kind::Ignore, nullptr}; }
  constexpr Mark operator()(detail::MarkTag) const { return *this; }
  // With the reason the reports show.
  constexpr Mark operator()(const char* reason) const { return {Mark::Kind::Ignore, reason}; }
};

struct ShouldPanicMark {
  constexpr operator Mark() const { return {Mark::Kind::ShouldPanic, nullptr}; }
  constexpr Mark operator()(detail::MarkTag) const { return *this; }
  // With a text that the failure's message must contain.
  constexpr Mark operator()(const char* expected) const { return {Mark::Kind::ShouldPanic, expected}; }
};

// A time limit: in worker processes the test is stopped when it reaches it and fails;
// in-process it fails when it ends, if it ran longer.
constexpr Mark timeout_ms(unsigned milliseconds) { return {Mark::Kind::Timeout, nullptr, milliseconds}; }

// Death tests, run in worker processes only: the test passes when its process ends by
// exit(status) (or _exit, or returning from main), or is killed by `signal`; it fails
// when it returns, or its process ends otherwise. In-process they are reported ignored.
constexpr Mark exits_with(unsigned status) { return {Mark::Kind::ExitsWith, nullptr, status}; }
constexpr Mark killed_by(unsigned signal) { return {Mark::Kind::KilledBy, nullptr, signal}; }

// A flaky test: after a failed attempt (a crash too, in worker processes) it runs again,
// up to `attempts` more times. One that then passes is reported as passed and flaky.
constexpr Mark retry(unsigned attempts) { return {Mark::Kind::Retry, nullptr, attempts}; }

// Words to select the test by, separated by spaces or commas: tags("fast db"). The
// RUNNER_TAGS environment variable selects by them (see the README).
constexpr Mark tags(const char* words) { return {Mark::Kind::Tags, words}; }

// Normal runs skip the test; --ignored and --include-ignored run it.
inline constexpr IgnoreMark ignore{};
// The test passes only when it fails: a failed check, an escaping exception.
inline constexpr ShouldPanicMark should_panic{};
// The test's time is judged by the integration thresholds (TEST_TIME_INTEGRATION).
inline constexpr Mark integration{Mark::Kind::Integration, nullptr};

}  // namespace marks

// Adds `text` to the running test's output: captured with it, or written straight to
// standard output under --no-capture or outside a test. Safe from any thread.
void print(detail::TextRef text);

// Runs the program's tests under the harness's command line; returns the exit status.
int main(int argc, char** argv);

}  // namespace runner

#define RUNNER_DETAIL_CAT2(a, b) a##b
#define RUNNER_DETAIL_CAT(a, b) RUNNER_DETAIL_CAT2(a, b)

// The name must be a string literal; marks may be named without `runner::`. Macros take
// the name and marks as one list: C++17 has no __VA_OPT__, and an empty `...` warns.
#define RUNNER_DETAIL_FIRST(first, ...) first
#define RUNNER_DETAIL_MARKS(...)                        \
  [] {                                                  \
    using namespace ::runner::marks;                    \
    return ::runner::detail::marks_after(__VA_ARGS__); \
  }()

// The name is only spelled out, and read as a literal once it is known to be one, so that
// GoogleTest's TEST(Suite, Name) fails the check alone rather than with a page of errors:
// the literal and the first mark are applied to a tag in a generic lambda, a call whose
// names are looked up only when the lambda is called, which it is only for a literal.
#define RUNNER_DETAIL_STRING(x) #x
#define RUNNER_DETAIL_SPELLING(x) RUNNER_DETAIL_STRING(x)
#define RUNNER_DETAIL_QUOTED(name) ::runner::detail::quoted_name(RUNNER_DETAIL_SPELLING(name))
#define RUNNER_DETAIL_NAME_CHECK(name)                                                                     \
  static_assert(RUNNER_DETAIL_QUOTED(name),                                                              \
                "a test's name is a string in quotes: TEST(\"suite::name\"); TEST(Suite, Name) is "         \
                "GoogleTest's form, which needs the GoogleTest layer: link runner::gtest and include <gtest/gtest.h>")
#define RUNNER_DETAIL_TEST_MARKS(name, first, ...)                                                     \
  ::runner::detail::when_quoted<RUNNER_DETAIL_QUOTED(name), ::runner::detail::Marks>(                 \
      [](auto runner_tag_) {                                                                          \
        using namespace ::runner::marks;                                                              \
        return ::runner::detail::marks_before_end(first(runner_tag_), __VA_ARGS__);                   \
      })

// The record and descriptor of a test named `name` (a TestName) with `marks`.
#define RUNNER_DETAIL_REGISTER(id, name, marks, body, benchmark)                                        \
  static constexpr auto RUNNER_DETAIL_CAT(id, _record) =                                               \
      ::runner::detail::test_record<::runner::detail::record_text_size(name.size, __FILE__, marks)>(   \
          name.text, name.size, __FILE__, __LINE__, marks, benchmark);                                 \
  RUNNER_DETAIL_DESCRIPTOR(id, &RUNNER_DETAIL_CAT(id, _record).head, body,                             \
                           ::runner::detail::Constant<::runner::detail::name_hash(name.text, name.size)>::value)

#define RUNNER_DETAIL_TEST(id, ...)                                                                    \
  RUNNER_DETAIL_NAME_CHECK(RUNNER_DETAIL_FIRST(__VA_ARGS__, _));                                       \
  static void id();                                                                                    \
  static constexpr ::runner::detail::TestName RUNNER_DETAIL_CAT(id, _name) =                           \
      ::runner::detail::when_quoted<RUNNER_DETAIL_QUOTED(RUNNER_DETAIL_FIRST(__VA_ARGS__, _)),             \
                                    ::runner::detail::TestName>([](auto runner_tag_) {                     \
        return RUNNER_DETAIL_CAT(RUNNER_DETAIL_FIRST(__VA_ARGS__, _), _runner_test_name)(runner_tag_);      \
      });                                                                                              \
  static constexpr ::runner::detail::Marks RUNNER_DETAIL_CAT(id, _marks) =                             \
      RUNNER_DETAIL_TEST_MARKS(__VA_ARGS__, ::runner::detail::EndOfMarks{}, ::runner::detail::EndOfMarks{}); \
  RUNNER_DETAIL_REGISTER(id, RUNNER_DETAIL_CAT(id, _name), RUNNER_DETAIL_CAT(id, _marks), &id, false);   \
  static void id()

// The bencher's name stands in the marks' list; a local of that name lets it be skipped.
#define RUNNER_DETAIL_BENCH(id, name, ...)                                                           \
  static void id(::runner::Bencher&);                                                                \
  static constexpr ::runner::detail::TestName RUNNER_DETAIL_CAT(id, _name){"" name, sizeof("" name) - 1}; \
  static constexpr ::runner::detail::Marks RUNNER_DETAIL_CAT(id, _marks) = [] {                      \
    using namespace ::runner::marks;                                                                 \
    [[maybe_unused]] constexpr const char* RUNNER_DETAIL_FIRST(__VA_ARGS__, _) = "";                 \
    return ::runner::detail::marks_after(__VA_ARGS__);                                               \
  }();                                                                                               \
  RUNNER_DETAIL_REGISTER(id, RUNNER_DETAIL_CAT(id, _name), RUNNER_DETAIL_CAT(id, _marks), &id, true); \
  static void id([[maybe_unused]] ::runner::Bencher& RUNNER_DETAIL_FIRST(__VA_ARGS__, _))

// TEST("name", marks...) { body }
#define RUNNER_TEST(...) RUNNER_DETAIL_TEST(RUNNER_DETAIL_CAT(runner_test_, __COUNTER__), __VA_ARGS__)

// BENCH("name", b, marks...) { ... b.iter([&] { work(); }); }
#define RUNNER_BENCH(name, ...) \
  RUNNER_DETAIL_BENCH(RUNNER_DETAIL_CAT(runner_bench_, __COUNTER__), name, __VA_ARGS__)

#ifndef RUNNER_NO_SHORT_MACROS
#define TEST(...) RUNNER_TEST(__VA_ARGS__)
#define BENCH(name, ...) RUNNER_BENCH(name, __VA_ARGS__)
#endif
