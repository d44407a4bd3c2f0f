#pragma once

// Checks inside tests. CHECK records a failure and lets the test go on; REQUIRE records
// it and ends the test. Comparisons show both values:
//
//   CHECK(parse("12") == 12);        // src/parse_test.cc:7: CHECK(parse("12") == 12) failed
//                                   //   values: 13 == 12
//   REQUIRE(file.is_open());
//   CHECK_THROWS_AS(parse("x"), std::invalid_argument);   // that type, or one derived from it
//   CHECK_THROWS_WITH(parse("x"), "not a number: x");     // what() equals the text
//   CHECK_THROWS_WITH(parse("x"), StartsWith("not a"));   // or a matcher, <runner/matchers.h>
//   CHECK_THROWS(f());  CHECK_NOTHROW(g());
//   if (!have_ipv6()) SKIP("needs IPv6");   // ends the test, reported as ignored
//
// A message may follow any check; it is shown when the check fails:
//
//   CHECK(row[i] == 0) << "row " << i << " of " << name;   //   values: 3 == 0
//                                                         //   message: row 2 of grid
//
// Operands may be of any kind: volatile, bit-fields, arrays, move-only, nullptr on either
// side. Two arrays compare element by element (character arrays as the text before their
// first NUL), not by address; they have no order. <runner/show.h> says how values are
// shown and how to show a type of your own. Safe on any thread a test runs on.

#include <cstddef>
#include <exception>
#include <iosfwd>
#include <type_traits>
#include <utility>

#include <runner/show.h>

namespace runner::matchers {}  // filled by <runner/matchers.h>

namespace runner::detail {

template <typename T>
using bare_t = std::remove_cv_t<std::remove_reference_t<T>>;

// Integers compare by value whatever their signedness: -1 is not equal to 2^32 - 1.
template <typename L, typename R>
constexpr bool mixed_integers =
    std::is_integral_v<bare_t<L>> && std::is_integral_v<bare_t<R>> && !std::is_same_v<bare_t<L>, bool> &&
    !std::is_same_v<bare_t<R>, bool> && (std::is_signed_v<bare_t<L>> != std::is_signed_v<bare_t<R>>);

// std::cmp_equal and std::cmp_less, for C++17 and for character types too.
template <typename L, typename R>
constexpr bool integer_equal(L l, R r) {
  if constexpr (std::is_signed_v<L>) {
    return l >= 0 && static_cast<std::make_unsigned_t<L>>(l) == r;
  } else {
    return r >= 0 && l == static_cast<std::make_unsigned_t<R>>(r);
  }
}
template <typename L, typename R>
constexpr bool integer_less(L l, R r) {
  if constexpr (std::is_signed_v<L>) {
    return l < 0 || static_cast<std::make_unsigned_t<L>>(l) < r;
  } else {
    return r >= 0 && l < static_cast<std::make_unsigned_t<R>>(r);
  }
}

// Comparing two arrays compares their addresses, which no check means (and C++20
// deprecates); a check compares what they hold.
template <typename L, typename R>
constexpr bool both_arrays = std::is_array_v<L> && std::is_array_v<R>;

template <typename L, typename R>
constexpr void no_order_of_arrays() {
  static_assert(!both_arrays<L, R>, "arrays have no order: check their elements, or compare std::arrays");
}

struct Equal {
  static constexpr const char* text = " == ";
  template <typename L, typename R>
  static bool apply(const L& l, const R& r) {
    if constexpr (both_arrays<L, R>) {
      return arrays_equal(l, r);
    } else if constexpr (mixed_integers<L, R>) {
      return integer_equal(l, r);
    } else {
      return l == r;
    }
  }
  template <typename A, std::size_t N, typename B, std::size_t M>
  static bool arrays_equal(const A (&l)[N], const B (&r)[M]) {
    if constexpr (char_like<A> && char_like<B>) {
      return same_text(array_text(l), array_text(r));
    } else {
      if (N != M) return false;
      for (std::size_t i = 0; i < N; ++i) {
        if (!apply(l[i], r[i])) return false;
      }
      return true;
    }
  }
};
struct NotEqual {
  static constexpr const char* text = " != ";
  template <typename L, typename R>
  static bool apply(const L& l, const R& r) {
    if constexpr (both_arrays<L, R>) {
      return !Equal::apply(l, r);
    } else if constexpr (mixed_integers<L, R>) {
      return !integer_equal(l, r);
    } else {
      return l != r;
    }
  }
};
struct Less {
  static constexpr const char* text = " < ";
  template <typename L, typename R>
  static bool apply(const L& l, const R& r) {
    no_order_of_arrays<L, R>();
    if constexpr (mixed_integers<L, R>) return integer_less(l, r); else return l < r;
  }
};
struct LessEqual {
  static constexpr const char* text = " <= ";
  template <typename L, typename R>
  static bool apply(const L& l, const R& r) {
    no_order_of_arrays<L, R>();
    if constexpr (mixed_integers<L, R>) return !integer_less(r, l); else return l <= r;
  }
};
struct Greater {
  static constexpr const char* text = " > ";
  template <typename L, typename R>
  static bool apply(const L& l, const R& r) {
    no_order_of_arrays<L, R>();
    if constexpr (mixed_integers<L, R>) return integer_less(r, l); else return l > r;
  }
};
struct GreaterEqual {
  static constexpr const char* text = " >= ";
  template <typename L, typename R>
  static bool apply(const L& l, const R& r) {
    no_order_of_arrays<L, R>();
    if constexpr (mixed_integers<L, R>) return !integer_less(l, r); else return l >= r;
  }
};

// A checked expression: whether it held, and its values for the report.
template <typename L, typename R, typename Op>
struct Comparison {
  const L& left;
  const R& right;
  bool passed() const { return Op::apply(left, right); }
  void values(Text& out) const {
    write_value(out, left);
    out += Op::text;
    write_value(out, right);
  }
};

template <typename T>
struct Operand {
  const T& value;

  bool passed() const { return static_cast<bool>(value); }
  void values(Text& out) const { write_value(out, value); }

  template <typename R> Comparison<T, R, Equal> operator==(const R& r) const { return {value, r}; }
  template <typename R> Comparison<T, R, NotEqual> operator!=(const R& r) const { return {value, r}; }
  template <typename R> Comparison<T, R, Less> operator<(const R& r) const { return {value, r}; }
  template <typename R> Comparison<T, R, LessEqual> operator<=(const R& r) const { return {value, r}; }
  template <typename R> Comparison<T, R, Greater> operator>(const R& r) const { return {value, r}; }
  template <typename R> Comparison<T, R, GreaterEqual> operator>=(const R& r) const { return {value, r}; }

  template <typename R>
  void operator&&(const R&) const {
    static_assert(sizeof(R) == 0, "write CHECK((a && b)), or check each operand on its own");
  }
  template <typename R>
  void operator||(const R&) const {
    static_assert(sizeof(R) == 0, "write CHECK((a || b)), or check each operand on its own");
  }
};

struct Decomposer {
  template <typename T>
  Operand<T> operator<=(const T& value) const { return {value}; }
};

// Records a failed check in the running test, which goes on.
void check_failed(const char* file, unsigned line, TextRef macro, TextRef expression, TextRef detail);
// Records a failed requirement in the running test and ends it.
[[noreturn]] void require_failed(const char* file, unsigned line, TextRef macro, TextRef expression,
                                 TextRef detail);

inline void failed(bool end_test, const char* file, unsigned line, TextRef macro, TextRef expression,
                   TextRef detail) {
  if (end_test) require_failed(file, line, macro, expression, detail);
  check_failed(file, line, macro, expression, detail);
}

// Ends the running test as ignored, with `reason`; from a thread the test started,
// ends that thread, and the test is ignored once it ends. A failure recorded before
// still fails the test.
[[noreturn]] void skip_test(const char* file, unsigned line, TextRef reason = {});

// "std::runtime_error: what" for the exception being handled, where <string> is included.
std::string current_exception_text();
// Inside a catch-all: throws the exception being handled again when it is a failed
// REQUIRE's way out of its test, which no check may stop.
void pass_on_test_end();

// What a check found: whether it held, and what its failure says.
struct [[nodiscard]] Outcome {
  bool passed;
  Text detail;
  explicit operator bool() const { return passed; }
};

template <typename Result>
Outcome evaluate(const Result& result) {
  if (result.passed()) return {true, {}};
  Outcome outcome{false, "values: "};
  result.values(outcome.detail);
  return outcome;
}

// A failure that names the exception being handled.
Outcome threw_instead();

template <typename Run>
Outcome throws(Run&& run) {
  try {
    run();
  } catch (...) {
    pass_on_test_end();
    return {true, {}};
  }
  return {false, "no exception was thrown"};
}

template <typename Exception, typename Run>
Outcome throws_as(Run&& run) {
  try {
    run();
  } catch (const Exception&) {
    return {true, {}};
  } catch (...) {
    pass_on_test_end();
    return threw_instead();
  }
  return {false, "no exception was thrown"};
}

template <typename Run>
Outcome nothrow(Run&& run) {
  try {
    run();
  } catch (...) {
    pass_on_test_end();
    return threw_instead();
  }
  return {true, {}};
}

// `expected` is a text what() must equal, or a matcher (<runner/matchers.h>) of it.
template <typename Run, typename Expected>
Outcome throws_with(Run&& run, const Expected& expected) {
  Text what;
  try {
    run();
    return {false, "no exception was thrown"};
  } catch (const std::exception& error) {
    what += error.what();
  } catch (...) {
    pass_on_test_end();
    return threw_instead();
  }
  Outcome outcome{false, "what(): "};
  if constexpr (std::is_convertible_v<const Expected&, TextRef>) {
    if (same_text(what, expected)) return {true, {}};
    write_quoted(outcome.detail, what);
    outcome.detail += "\n  expected: equals ";
    write_quoted(outcome.detail, expected);
  } else {
    // Matchers, which come with <string>, take what() as a std::string.
    const typename string_for<Expected>::type text(what.data(), what.size());
    if (expected.match(text)) return {true, {}};
    write_quoted(outcome.detail, what);
    outcome.detail += "\n  expected: ";
    outcome.detail += expected.describe();
  }
  return outcome;
}

// What `<<` adds to a check; shown when the check fails. Text goes in as it is, other
// values as failures show them.
struct Message {
  Text text;

  template <typename T>
  Message& operator<<(const T& value) {
    if constexpr (std::is_convertible_v<const T&, TextRef>) {
      text += TextRef(value);
    } else if constexpr (std::is_same_v<T, char>) {
      text += value;
    } else {
      write_value(text, value);
    }
    return *this;
  }
};

// Reports a failed check, with the message streamed into it, once the message is
// complete: `Report{...} = Message() << ...`.
struct Report {
  const Outcome& outcome;
  const char* file;
  unsigned line;
  const char* macro;
  const char* expression;
  bool end_test;

  void operator=(const Message& message) const {
    if (message.text.empty()) return failed(end_test, file, line, macro, expression, outcome.detail);
    Text detail = outcome.detail;
    detail += detail.empty() ? "message: " : "\n  message: ";
    detail += message.text;
    failed(end_test, file, line, macro, expression, detail);
  }
};

}  // namespace runner::detail

// Each check is one statement that a message may follow: `CHECK(x == 1) << "at " << i;`.
// The switch keeps an `else` after the check from pairing with the check's own `if`.
#define RUNNER_DETAIL_REPORT(outcome, macro, expression, end_test) \
  ::runner::detail::Report{outcome, __FILE__, __LINE__, macro, expression, end_test} = ::runner::detail::Message()

#define RUNNER_DETAIL_OUTCOME(macro, end_test, expression, ...)                                   \
  switch (0)                                                                                    \
  case 0:                                                                                       \
  default:                                                                                      \
    if (const ::runner::detail::Outcome runner_outcome_ = __VA_ARGS__) {                       \
    } else                                                                                      \
      RUNNER_DETAIL_REPORT(runner_outcome_, macro, expression, end_test)

// `Decomposer{} <= a == b` splits the expression into its operands on purpose. A pragma
// may not stand inside an expression, so the warning comes back inside the braces, after
// the condition that needs it off.
#define RUNNER_DETAIL_CHECK(macro, end_test, ...)                                                            \
  switch (0)                                                                                                 \
  case 0:                                                                                                    \
  default:                                                                                                   \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wparentheses\"") if (                   \
        const ::runner::detail::Outcome runner_outcome_ =                                                    \
            ::runner::detail::evaluate(::runner::detail::Decomposer{} <= __VA_ARGS__)) {                     \
      _Pragma("GCC diagnostic pop")                                                                          \
    } else                                                                                                   \
      RUNNER_DETAIL_REPORT(runner_outcome_, macro, #__VA_ARGS__, end_test)

#define RUNNER_DETAIL_THROWS(macro, end_test, expression) \
  RUNNER_DETAIL_OUTCOME(macro, end_test, #expression,     \
                        ::runner::detail::throws([&] { static_cast<void>(expression); }))

#define RUNNER_DETAIL_THROWS_AS(macro, end_test, expression, type) \
  RUNNER_DETAIL_OUTCOME(macro, end_test, #expression ", " #type,   \
                        ::runner::detail::throws_as<type>([&] { static_cast<void>(expression); }))

#define RUNNER_DETAIL_NOTHROW(macro, end_test, expression) \
  RUNNER_DETAIL_OUTCOME(macro, end_test, #expression,      \
                        ::runner::detail::nothrow([&] { static_cast<void>(expression); }))

// As in CHECK_THAT, matchers may be named without runner::.
#define RUNNER_DETAIL_THROWS_WITH(macro, end_test, expression, ...)                          \
  RUNNER_DETAIL_OUTCOME(macro, end_test, #expression ", " #__VA_ARGS__,                      \
                        ::runner::detail::throws_with([&] { static_cast<void>(expression); }, \
                                                      [&] {                                   \
                                                        using namespace ::runner::matchers;   \
                                                        return __VA_ARGS__;                   \
                                                      }()))

// Records a failure and goes on.
#define RUNNER_CHECK(...) RUNNER_DETAIL_CHECK("CHECK", false, __VA_ARGS__)
#define RUNNER_CHECK_THROWS(expression) RUNNER_DETAIL_THROWS("CHECK_THROWS", false, expression)
#define RUNNER_CHECK_THROWS_AS(expression, type) \
  RUNNER_DETAIL_THROWS_AS("CHECK_THROWS_AS", false, expression, type)
#define RUNNER_CHECK_NOTHROW(expression) RUNNER_DETAIL_NOTHROW("CHECK_NOTHROW", false, expression)
#define RUNNER_CHECK_THROWS_WITH(expression, ...) \
  RUNNER_DETAIL_THROWS_WITH("CHECK_THROWS_WITH", false, expression, __VA_ARGS__)
#define RUNNER_FAIL_CHECK(message) ::runner::detail::check_failed(__FILE__, __LINE__, "", "", message)

// Records a failure and ends the test.
#define RUNNER_REQUIRE(...) RUNNER_DETAIL_CHECK("REQUIRE", true, __VA_ARGS__)
#define RUNNER_REQUIRE_THROWS(expression) RUNNER_DETAIL_THROWS("REQUIRE_THROWS", true, expression)
#define RUNNER_REQUIRE_THROWS_AS(expression, type) \
  RUNNER_DETAIL_THROWS_AS("REQUIRE_THROWS_AS", true, expression, type)
#define RUNNER_REQUIRE_NOTHROW(expression) RUNNER_DETAIL_NOTHROW("REQUIRE_NOTHROW", true, expression)
#define RUNNER_REQUIRE_THROWS_WITH(expression, ...) \
  RUNNER_DETAIL_THROWS_WITH("REQUIRE_THROWS_WITH", true, expression, __VA_ARGS__)
#define RUNNER_FAIL(message) ::runner::detail::require_failed(__FILE__, __LINE__, "", "", message)

// Ends the test as ignored, with the reason the reports show: SKIP("needs IPv6").
// With no reason the view is empty; C++17 has no __VA_OPT__ to leave the argument out.
#define RUNNER_SKIP(...) ::runner::detail::skip_test(__FILE__, __LINE__, ::runner::detail::TextRef{__VA_ARGS__})

#ifndef RUNNER_NO_SHORT_MACROS
#define CHECK(...) RUNNER_CHECK(__VA_ARGS__)
#define CHECK_THROWS(expression) RUNNER_CHECK_THROWS(expression)
#define CHECK_THROWS_AS(expression, type) RUNNER_CHECK_THROWS_AS(expression, type)
#define CHECK_NOTHROW(expression) RUNNER_CHECK_NOTHROW(expression)
#define CHECK_THROWS_WITH(expression, ...) RUNNER_CHECK_THROWS_WITH(expression, __VA_ARGS__)
#define FAIL_CHECK(message) RUNNER_FAIL_CHECK(message)
#define REQUIRE(...) RUNNER_REQUIRE(__VA_ARGS__)
#define REQUIRE_THROWS(expression) RUNNER_REQUIRE_THROWS(expression)
#define REQUIRE_THROWS_AS(expression, type) RUNNER_REQUIRE_THROWS_AS(expression, type)
#define REQUIRE_NOTHROW(expression) RUNNER_REQUIRE_NOTHROW(expression)
#define REQUIRE_THROWS_WITH(expression, ...) RUNNER_REQUIRE_THROWS_WITH(expression, __VA_ARGS__)
#define FAIL(message) RUNNER_FAIL(message)
#define SKIP(...) RUNNER_SKIP(__VA_ARGS__)
#endif
