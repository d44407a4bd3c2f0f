#pragma once

// Checks inside tests. CHECK records a failure and lets the test go on; REQUIRE records
// it and ends the test. Comparisons show both values:
//
//   CHECK(parse("12") == 12);        // src/parse_test.cc:7: CHECK(parse("12") == 12) failed
//                                   //   values: 13 == 12
//   REQUIRE(file.is_open());
//   CHECK_THROWS_AS(parse("x"), std::invalid_argument);
//
// Operands may be of any kind: volatile, bit-fields, arrays, move-only, nullptr on either
// side. Two arrays compare element by element (character arrays as the text before their
// first NUL), not by address; they have no order. <runner/show.h> says how values are
// shown and how to show a type of your own. Safe on any thread a test runs on.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <runner/show.h>

namespace runner::detail {

// Integers compare by value whatever their signedness: -1 is not equal to 2^32 - 1.
template <typename L, typename R>
constexpr bool mixed_integers =
    std::is_integral_v<std::remove_cvref_t<L>> && std::is_integral_v<std::remove_cvref_t<R>> &&
    !std::is_same_v<std::remove_cvref_t<L>, bool> && !std::is_same_v<std::remove_cvref_t<R>, bool> &&
    (std::is_signed_v<std::remove_cvref_t<L>> != std::is_signed_v<std::remove_cvref_t<R>>);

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
      return std::cmp_equal(l, r);
    } else {
      return l == r;
    }
  }
  template <typename A, std::size_t N, typename B, std::size_t M>
  static bool arrays_equal(const A (&l)[N], const B (&r)[M]) {
    if constexpr (char_like<A> && char_like<B>) {
      return array_text(l) == array_text(r);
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
      return std::cmp_not_equal(l, r);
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
    if constexpr (mixed_integers<L, R>) return std::cmp_less(l, r); else return l < r;
  }
};
struct LessEqual {
  static constexpr const char* text = " <= ";
  template <typename L, typename R>
  static bool apply(const L& l, const R& r) {
    no_order_of_arrays<L, R>();
    if constexpr (mixed_integers<L, R>) return std::cmp_less_equal(l, r); else return l <= r;
  }
};
struct Greater {
  static constexpr const char* text = " > ";
  template <typename L, typename R>
  static bool apply(const L& l, const R& r) {
    no_order_of_arrays<L, R>();
    if constexpr (mixed_integers<L, R>) return std::cmp_greater(l, r); else return l > r;
  }
};
struct GreaterEqual {
  static constexpr const char* text = " >= ";
  template <typename L, typename R>
  static bool apply(const L& l, const R& r) {
    no_order_of_arrays<L, R>();
    if constexpr (mixed_integers<L, R>) return std::cmp_greater_equal(l, r); else return l >= r;
  }
};

// A checked expression: whether it held, and its values for the report.
template <typename L, typename R, typename Op>
struct Comparison {
  const L& left;
  const R& right;
  bool passed() const { return Op::apply(left, right); }
  std::string values() const { return describe(left) + Op::text + describe(right); }
};

template <typename T>
struct Operand {
  const T& value;

  bool passed() const { return static_cast<bool>(value); }
  std::string values() const { return describe(value); }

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
void check_failed(const char* file, unsigned line, std::string_view macro, std::string_view expression,
                  std::string_view detail);
// Records a failed requirement in the running test and ends it.
[[noreturn]] void require_failed(const char* file, unsigned line, std::string_view macro,
                                 std::string_view expression, std::string_view detail);

inline void failed(bool end_test, const char* file, unsigned line, std::string_view macro,
                   std::string_view expression, std::string_view detail) {
  if (end_test) require_failed(file, line, macro, expression, detail);
  check_failed(file, line, macro, expression, detail);
}

// "std::runtime_error: what" for the exception being handled.
std::string current_exception_text();

template <typename Result>
void check(const Result& result, const char* file, unsigned line, std::string_view macro,
           std::string_view expression, bool end_test) {
  if (!result.passed()) failed(end_test, file, line, macro, expression, "values: " + result.values());
}

}  // namespace runner::detail

// `Decomposer{} <= a == b` splits the expression into its operands on purpose.
#define RUNNER_DETAIL_CHECK(macro, end_test, ...)                                                      \
  do {                                                                                               \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wparentheses\"")                \
        ::runner::detail::check(::runner::detail::Decomposer{} <= __VA_ARGS__, __FILE__, __LINE__,     \
                                macro, #__VA_ARGS__, end_test);                                      \
    _Pragma("GCC diagnostic pop")                                                                    \
  } while (false)

#define RUNNER_DETAIL_THROWS(macro, end_test, expression)                                                  \
  do {                                                                                                     \
    bool runner_threw_ = false;                                                                            \
    try {                                                                                                  \
      static_cast<void>(expression);                                                                       \
    } catch (...) {                                                                                        \
      runner_threw_ = true;                                                                                \
    }                                                                                                      \
    if (!runner_threw_)                                                                                    \
      ::runner::detail::failed(end_test, __FILE__, __LINE__, macro, #expression,                          \
                               "no exception was thrown");                                                 \
  } while (false)

#define RUNNER_DETAIL_THROWS_AS(macro, end_test, expression, type)                                          \
  do {                                                                                                     \
    const char* runner_problem_ = "no exception was thrown";                                               \
    ::std::string runner_other_;                                                                           \
    try {                                                                                                  \
      static_cast<void>(expression);                                                                       \
    } catch (const type&) {                                                                                \
      runner_problem_ = nullptr;                                                                           \
    } catch (...) {                                                                                        \
      runner_other_ = "threw " + ::runner::detail::current_exception_text();                              \
    }                                                                                                      \
    if (!runner_other_.empty())                                                                            \
      ::runner::detail::failed(end_test, __FILE__, __LINE__, macro, #expression ", " #type,               \
                               runner_other_);                                                             \
    else if (runner_problem_ != nullptr)                                                                   \
      ::runner::detail::failed(end_test, __FILE__, __LINE__, macro, #expression ", " #type,               \
                               runner_problem_);                                                           \
  } while (false)

#define RUNNER_DETAIL_NOTHROW(macro, end_test, expression)                                                 \
  do {                                                                                                     \
    try {                                                                                                  \
      static_cast<void>(expression);                                                                       \
    } catch (...) {                                                                                        \
      ::runner::detail::failed(end_test, __FILE__, __LINE__, macro, #expression,                          \
                               "threw " + ::runner::detail::current_exception_text());                     \
    }                                                                                                      \
  } while (false)

// Records a failure and goes on.
#define RUNNER_CHECK(...) RUNNER_DETAIL_CHECK("CHECK", false, __VA_ARGS__)
#define RUNNER_CHECK_THROWS(expression) RUNNER_DETAIL_THROWS("CHECK_THROWS", false, expression)
#define RUNNER_CHECK_THROWS_AS(expression, type) \
  RUNNER_DETAIL_THROWS_AS("CHECK_THROWS_AS", false, expression, type)
#define RUNNER_CHECK_NOTHROW(expression) RUNNER_DETAIL_NOTHROW("CHECK_NOTHROW", false, expression)
#define RUNNER_FAIL_CHECK(message) ::runner::detail::check_failed(__FILE__, __LINE__, "", "", message)

// Records a failure and ends the test.
#define RUNNER_REQUIRE(...) RUNNER_DETAIL_CHECK("REQUIRE", true, __VA_ARGS__)
#define RUNNER_REQUIRE_THROWS(expression) RUNNER_DETAIL_THROWS("REQUIRE_THROWS", true, expression)
#define RUNNER_REQUIRE_THROWS_AS(expression, type) \
  RUNNER_DETAIL_THROWS_AS("REQUIRE_THROWS_AS", true, expression, type)
#define RUNNER_REQUIRE_NOTHROW(expression) RUNNER_DETAIL_NOTHROW("REQUIRE_NOTHROW", true, expression)
#define RUNNER_FAIL(message) ::runner::detail::require_failed(__FILE__, __LINE__, "", "", message)

#ifndef RUNNER_NO_SHORT_MACROS
#define CHECK(...) RUNNER_CHECK(__VA_ARGS__)
#define CHECK_THROWS(expression) RUNNER_CHECK_THROWS(expression)
#define CHECK_THROWS_AS(expression, type) RUNNER_CHECK_THROWS_AS(expression, type)
#define CHECK_NOTHROW(expression) RUNNER_CHECK_NOTHROW(expression)
#define FAIL_CHECK(message) RUNNER_FAIL_CHECK(message)
#define REQUIRE(...) RUNNER_REQUIRE(__VA_ARGS__)
#define REQUIRE_THROWS(expression) RUNNER_REQUIRE_THROWS(expression)
#define REQUIRE_THROWS_AS(expression, type) RUNNER_REQUIRE_THROWS_AS(expression, type)
#define REQUIRE_NOTHROW(expression) RUNNER_REQUIRE_NOTHROW(expression)
#define FAIL(message) RUNNER_FAIL(message)
#endif
