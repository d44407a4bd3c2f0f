/*
 * Each assertion macro turns its condition into an AssertionResult. If that is false, the macro
 * builds a helper holding the place, the macro's name, the argument text and the result, and
 * assigns a Message to it. Assignment binds more loosely than <<, so everything the test streams
 * is gathered in the Message before the helper's operator= makes the report. The fatal forms put
 * `return` in front of that same expression, which ties them to functions returning void. The
 * functions in `internal` only compute results; reporting is left to the helpers.
 */
#pragma once

// The assertions of <gtest/gtest.h> over the harness's own failure reports: EXPECT_*
// records a failure and goes on, ASSERT_* records it and returns from the function it is
// written in (only that one, as in GoogleTest).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <runner/check.h>

namespace testing {

// Text streamed into an assertion, with the stream's own formatting. The stream is made
// on the first value streamed: an assertion that holds, and one that fails without a
// message, makes none, and each assertion's code in a test stays a few instructions.
class Message {
 public:
  Message() noexcept = default;
  // Written out because the message owns its stream through a raw pointer: a memberwise copy would
  // leave two messages releasing the same stream. Assignment is deleted for the same reason.
  Message(const Message& other);
  explicit Message(const char* text);
  Message& operator=(const Message&) = delete;
  // Only the null test is inline; a message that was never streamed into makes no call here.
  ~Message() {
    if (stream_ != nullptr) release();
  }

  template <typename T>
  Message& operator<<(const T& value) {
    // decay_t strips const, so both char* and const char* count as text and are not handled by
    // this branch. Any other null pointer prints as "(null)" instead of in the stream's own
    // pointer format.
    if constexpr (std::is_pointer_v<T> && !std::is_same_v<std::decay_t<std::remove_pointer_t<T>>, char>) {
      if (value == nullptr) return *this << "(null)";
    }
    stream() << value;
    return *this;
  }
  // std::endl and its like are function templates, from which the overload above cannot deduce T.
  // This signature gives them a definite type.
  Message& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    stream() << manipulator;
    return *this;
  }
  // Chosen over the template for an exact bool, so that a flag reads as a word and not as 1 or 0.
  Message& operator<<(bool value) { return *this << (value ? "true" : "false"); }
  // nullptr has a type of its own that is_pointer_v does not accept, so the null test in the
  // template would miss it.
  Message& operator<<(std::nullptr_t) { return *this << "(null)"; }
  std::string GetString() const;

 private:
  std::ostream& stream();
  void release() noexcept;

  // Owned. Null means nothing has been streamed yet, which is what the destructor tests.
  std::ostringstream* stream_ = nullptr;
};

// Lets one Message be streamed into another, or into an AssertionResult: the generic << hands the
// value to an ostream and ends up here.
inline std::ostream& operator<<(std::ostream& stream, const Message& message) { return stream << message.GetString(); }

// Whether an assertion held, and why not. The message is made only when there is one, so
// that an assertion that holds has nothing to destroy.
class AssertionResult {
 public:
  explicit AssertionResult(bool success) noexcept : success_(success) {}
  // Takes whatever can be tested as a bool, including types whose conversion is explicit, such as
  // smart pointers. Types convertible to AssertionResult are kept out, since going through bool
  // would drop their message.
  template <typename T, typename = std::enable_if_t<!std::is_convertible_v<T, AssertionResult> &&
                                                    std::is_constructible_v<bool, const T&>>>
  explicit AssertionResult(const T& success) : success_(static_cast<bool>(success)) {}
  AssertionResult(const AssertionResult& other);
  // Takes over the message and clears the source's pointer, so that only one of the two releases
  // it. The source keeps its success flag and from then on has an empty message.
  AssertionResult(AssertionResult&& other) noexcept : success_(other.success_), message_(other.message_) {
    other.message_ = nullptr;
  }
  // The parameter is already a copy or a moved value, so swapping is enough: the old message
  // leaves with the parameter and is released by its destructor. Assigning a result to itself
  // works for the same reason.
  AssertionResult& operator=(AssertionResult other) noexcept {
    success_ = other.success_;
    std::swap(message_, other.message_);
    return *this;
  }
  ~AssertionResult() {
    if (message_ != nullptr) release();
  }

  // The `if` in the assertion macros tests the result through this; being explicit, it keeps a
  // result from turning into a number in arithmetic or comparisons.
  explicit operator bool() const { return success_; }
  AssertionResult operator!() const;
  // Gives an empty string, not null, when there is no message; truth() reads the first character
  // without a null test. The pointer belongs to this result and should not be kept beyond it.
  const char* message() const { return message_ == nullptr ? "" : message_->c_str(); }
  const char* failure_message() const { return message(); }

  // Each value passes through a Message of its own, so nulls and bools read as they do there.
  // Format flags therefore do not carry over to the next value: `result << std::hex << 255`
  // appends 255, while the same chain on a single Message gives ff.
  template <typename T>
  AssertionResult& operator<<(const T& value) {
    Message text;
    text << value;
    return append(text);
  }
  AssertionResult& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    Message text;
    text << manipulator;
    return append(text);
  }

 private:
  AssertionResult& append(const Message& text);
  void release() noexcept;

  bool success_;
  // Owned, and null when there is no text. Moving and assigning hand the pointer over instead of
  // copying the string.
  std::string* message_ = nullptr;
};

inline AssertionResult AssertionSuccess() { return AssertionResult(true); }
inline AssertionResult AssertionFailure() { return AssertionResult(false); }
// The << yields a reference to the temporary result; returning by value copies it before the
// temporary is destroyed. The other functions that return such a chain rely on this too.
inline AssertionResult AssertionFailure(const Message& message) { return AssertionFailure() << message.GetString(); }

namespace internal {

// Records the failure of one assertion when the message streamed after it is complete:
// `AssertHelper{...} = Message() << ...`. A fatal one marks the test for HasFatalFailure.
struct AssertHelper {
  const char* file;
  int line;
  const char* macro;
  // The arguments as written in the test; empty for the failures that have no condition.
  const char* expression;
  // Refers to the variable in the macro's `if`, or to a temporary that lasts until the end of the
  // statement, so a helper must not be kept past its statement.
  const AssertionResult& result;
  // Only information for the report: leaving the function is done by the `return` that the macro
  // writes before the helper.
  bool fatal;

  // Returns void so that `return AssertHelper{...} = ...` is valid in a void function. In a
  // function that returns a value, or in a constructor, a fatal assertion does not compile.
  void operator=(const Message& message) const;
};

// SUCCEED(): nothing for the harness; a part of the test's result for listeners.
struct SuccessHelper {
  const char* file;
  int line;
  // Has the same assignment shape as AssertHelper, so that text can be streamed after SUCCEED()
  // too.
  void operator=(const Message& message) const;
};

// GTEST_SKIP: the test is skipped once the function it is in returns.
struct SkipHelper {
  const char* file;
  int line;
  // Void as well, because GTEST_SKIP puts `return` before it; the statements after the skip in
  // that function do not run.
  void operator=(const Message& message) const;
};

template <typename T>
std::string show(const T& value) {
  return ::runner::describe(value);
}

// Both operands are bound by reference, so each macro argument is evaluated once and need not be
// copyable. They are turned into text only when the comparison fails.
template <typename Op, typename L, typename R>
AssertionResult compare(const L& left, const R& right) {
  if (Op::apply(left, right)) return AssertionSuccess();
  return AssertionFailure() << "values: " << show(left) << Op::text << show(right);
}

// `equal` is the outcome that passes: the STREQ macros give true and the STRNE macros false, and
// the CASE forms set `ignore_case`.
AssertionResult compare_text(const char* left, const char* right, bool equal, bool ignore_case);
AssertionResult compare_text(const wchar_t* left, const wchar_t* right, bool equal, bool ignore_case);

// The distance in units in the last place between two finite values of one sign or more.
template <typename F>
bool almost_equal(F left, F right) {
  using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
  // A NaN equals nothing, itself included. Without this test, two NaNs with the same bits would be
  // at distance 0 and pass.
  if (std::isnan(left) || std::isnan(right)) return false;
  // Maps the sign-and-magnitude bits onto unsigned integers that rise with the value, so that
  // subtracting counts the steps between two values. For float, +0 (0x00000000) and -0
  // (0x80000000) both become 0x80000000 and are at distance 0. The smallest positive value becomes
  // 0x80000001 and the smallest negative one 0x7FFFFFFF, two steps apart across zero.
  const auto biased = [](F value) {
    Bits bits;
    // Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    constexpr Bits sign = Bits{1} << (sizeof(Bits) * 8 - 1);
    return (bits & sign) != 0 ? ~bits + 1 : sign | bits;
  };
  const Bits a = biased(left);
  const Bits b = biased(right);
  // The smaller is taken from the larger because an unsigned difference would otherwise wrap. From
  // 1.0f (0x3F800000), the value 0x3F800004 is still equal and 0x3F800005 is not. Infinity lies
  // one step above the largest finite value, so those two pass as equal.
  return (a >= b ? a - b : b - a) <= 4;
}

template <typename F>
AssertionResult compare_floating(F left, F right) {
  if (almost_equal(left, right)) return AssertionSuccess();
  return AssertionFailure() << "values: " << show(left) << " == " << show(right) << " (within 4 ULPs)";
}

AssertionResult near(double left, double right, double margin);

// The harness's pass_on_test_end is called inside the handler, while the exception is still the
// current one, and before that exception is counted as the statement's own. The other catch-all
// handlers below keep the same order.
template <typename Run>
AssertionResult throws_any(Run&& run) {
  try {
    run();
  } catch (...) {
    ::runner::detail::pass_on_test_end();
    return AssertionSuccess();
  }
  return AssertionFailure() << "no exception was thrown";
}

// The wanted type is caught first, by reference, so classes derived from it match as well.
// Whatever else is thrown reaches the second handler, where its text must be read before the
// handler ends and the exception is gone.
template <typename Exception, typename Run>
AssertionResult throws_as(Run&& run) {
  try {
    run();
  } catch (const Exception&) {
    return AssertionSuccess();
  } catch (...) {
    ::runner::detail::pass_on_test_end();
    return AssertionFailure() << "threw " << ::runner::detail::current_exception_text();
  }
  // Reached only when the statement ran to its end.
  return AssertionFailure() << "no exception was thrown";
}

template <typename Run>
AssertionResult throws_nothing(Run&& run) {
  try {
    run();
  } catch (...) {
    ::runner::detail::pass_on_test_end();
    return AssertionFailure() << "threw " << ::runner::detail::current_exception_text();
  }
  return AssertionSuccess();
}

// Preferred to the template below for an AssertionResult, so that the reason given by a test's own
// predicate is not lost. If it returned AssertionFailure() << "3 is odd", EXPECT_TRUE reports
// "value: false" with "3 is odd" on the next line.
inline AssertionResult truth(const AssertionResult& result, bool expected) {
  if (static_cast<bool>(result) == expected) return AssertionSuccess();
  // Reached only on a mismatch, so the actual value is the opposite of the expected one.
  AssertionResult failure = AssertionFailure() << "value: " << (expected ? "false" : "true");
  if (*result.message() != '\0') failure << "\n  " << result.message();
  return failure;
}
// The cast is explicit, which admits types such as std::optional and std::unique_ptr; taking the
// value by reference lets them be move-only.
template <typename T>
AssertionResult truth(const T& value, bool expected) {
  if (static_cast<bool>(value) == expected) return AssertionSuccess();
  return AssertionFailure() << "value: " << (expected ? "false" : "true");
}

// PRED1 to PRED5: the predicate's arguments with their values.
template <typename Pred, typename... Args>
AssertionResult predicate(const char* const* names, const Pred& pred, const Args&... args) {
  // The predicate sees the arguments as const lvalues, so it cannot take them by non-const
  // reference.
  if (pred(args...)) return AssertionSuccess();
  AssertionResult failure = AssertionFailure() << "the predicate is false for";
  // The fold over the comma operator runs from left to right, so i++ pairs each name with its own
  // value. `names` needs at least as many entries as there are arguments.
  std::size_t i = 0;
  ((failure << "\n  " << names[i++] << " = " << show(args)), ...);
  return failure;
}

}  // namespace internal

// Predicate formatters for floating-point order: a <= b, or a is within 4 ULPs of b.
AssertionResult FloatLE(const char* expr1, const char* expr2, float val1, float val2);
AssertionResult DoubleLE(const char* expr1, const char* expr2, double val1, double val2);

}  // namespace testing

// One statement, which a message may follow; `else` after it pairs as the user means.
#define GTEST_RUNNER_ASSERT_(macro, expression, result, fatal, on_failure)                     \
  switch (0)                                                                                  \
  case 0:                                                                                     \
  default:                                                                                    \
    if (const ::testing::AssertionResult gtest_ar_ = (result)) {                              \
    } else                                                                                    \
      on_failure ::testing::internal::AssertHelper{__FILE__, __LINE__, macro, expression, gtest_ar_, fatal} = \
          ::testing::Message()

// The last argument is empty, so after the report control goes on to the next statement. The
// result is computed once, in the `if`, and its variable stays in scope in the `else` branch,
// where the helper refers to it.
#define GTEST_RUNNER_NONFATAL_(macro, expression, result) GTEST_RUNNER_ASSERT_(macro, expression, result, false, )
#define GTEST_RUNNER_FATAL_(macro, expression, result) GTEST_RUNNER_ASSERT_(macro, expression, result, true, return)

// The operands are made into text here, in the outermost macro, because an argument passed on to
// another macro is expanded first. EXPECT_EQ(LIMIT, n) thus reports LIMIT and not what it stands
// for.
#define EXPECT_EQ(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_EQ", #a ", " #b, ::testing::internal::compare<::runner::detail::Equal>(a, b))
#define EXPECT_NE(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_NE", #a ", " #b, ::testing::internal::compare<::runner::detail::NotEqual>(a, b))
#define EXPECT_LT(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_LT", #a ", " #b, ::testing::internal::compare<::runner::detail::Less>(a, b))
#define EXPECT_LE(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_LE", #a ", " #b, ::testing::internal::compare<::runner::detail::LessEqual>(a, b))
#define EXPECT_GT(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_GT", #a ", " #b, ::testing::internal::compare<::runner::detail::Greater>(a, b))
#define EXPECT_GE(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_GE", #a ", " #b, ::testing::internal::compare<::runner::detail::GreaterEqual>(a, b))
#define ASSERT_EQ(a, b) GTEST_RUNNER_FATAL_("ASSERT_EQ", #a ", " #b, ::testing::internal::compare<::runner::detail::Equal>(a, b))
#define ASSERT_NE(a, b) GTEST_RUNNER_FATAL_("ASSERT_NE", #a ", " #b, ::testing::internal::compare<::runner::detail::NotEqual>(a, b))
#define ASSERT_LT(a, b) GTEST_RUNNER_FATAL_("ASSERT_LT", #a ", " #b, ::testing::internal::compare<::runner::detail::Less>(a, b))
#define ASSERT_LE(a, b) GTEST_RUNNER_FATAL_("ASSERT_LE", #a ", " #b, ::testing::internal::compare<::runner::detail::LessEqual>(a, b))
#define ASSERT_GT(a, b) GTEST_RUNNER_FATAL_("ASSERT_GT", #a ", " #b, ::testing::internal::compare<::runner::detail::Greater>(a, b))
#define ASSERT_GE(a, b) GTEST_RUNNER_FATAL_("ASSERT_GE", #a ", " #b, ::testing::internal::compare<::runner::detail::GreaterEqual>(a, b))

// The condition is a single macro argument, so a comma outside parentheses splits it: write
// EXPECT_TRUE((std::is_same_v<A, B>)).
#define EXPECT_TRUE(condition) GTEST_RUNNER_NONFATAL_("EXPECT_TRUE", #condition, ::testing::internal::truth(condition, true))
#define EXPECT_FALSE(condition) GTEST_RUNNER_NONFATAL_("EXPECT_FALSE", #condition, ::testing::internal::truth(condition, false))
#define ASSERT_TRUE(condition) GTEST_RUNNER_FATAL_("ASSERT_TRUE", #condition, ::testing::internal::truth(condition, true))
#define ASSERT_FALSE(condition) GTEST_RUNNER_FATAL_("ASSERT_FALSE", #condition, ::testing::internal::truth(condition, false))

#define GTEST_RUNNER_TEXT_(a, b, equal, ignore_case) ::testing::internal::compare_text(a, b, equal, ignore_case)
#define EXPECT_STREQ(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_STREQ", #a ", " #b, GTEST_RUNNER_TEXT_(a, b, true, false))
#define EXPECT_STRNE(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_STRNE", #a ", " #b, GTEST_RUNNER_TEXT_(a, b, false, false))
#define EXPECT_STRCASEEQ(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_STRCASEEQ", #a ", " #b, GTEST_RUNNER_TEXT_(a, b, true, true))
#define EXPECT_STRCASENE(a, b) GTEST_RUNNER_NONFATAL_("EXPECT_STRCASENE", #a ", " #b, GTEST_RUNNER_TEXT_(a, b, false, true))
#define ASSERT_STREQ(a, b) GTEST_RUNNER_FATAL_("ASSERT_STREQ", #a ", " #b, GTEST_RUNNER_TEXT_(a, b, true, false))
#define ASSERT_STRNE(a, b) GTEST_RUNNER_FATAL_("ASSERT_STRNE", #a ", " #b, GTEST_RUNNER_TEXT_(a, b, false, false))
#define ASSERT_STRCASEEQ(a, b) GTEST_RUNNER_FATAL_("ASSERT_STRCASEEQ", #a ", " #b, GTEST_RUNNER_TEXT_(a, b, true, true))
#define ASSERT_STRCASENE(a, b) GTEST_RUNNER_FATAL_("ASSERT_STRCASENE", #a ", " #b, GTEST_RUNNER_TEXT_(a, b, false, true))

// The type is given explicitly, so both operands are converted to float before they are compared;
// a double literal such as 0.1 is rounded to float first.
#define EXPECT_FLOAT_EQ(a, b) \
  GTEST_RUNNER_NONFATAL_("EXPECT_FLOAT_EQ", #a ", " #b, ::testing::internal::compare_floating<float>(a, b))
#define EXPECT_DOUBLE_EQ(a, b) \
  GTEST_RUNNER_NONFATAL_("EXPECT_DOUBLE_EQ", #a ", " #b, ::testing::internal::compare_floating<double>(a, b))
#define ASSERT_FLOAT_EQ(a, b) \
  GTEST_RUNNER_FATAL_("ASSERT_FLOAT_EQ", #a ", " #b, ::testing::internal::compare_floating<float>(a, b))
#define ASSERT_DOUBLE_EQ(a, b) \
  GTEST_RUNNER_FATAL_("ASSERT_DOUBLE_EQ", #a ", " #b, ::testing::internal::compare_floating<double>(a, b))
// All three arguments are converted to double, whatever their own types.
#define EXPECT_NEAR(a, b, margin) \
  GTEST_RUNNER_NONFATAL_("EXPECT_NEAR", #a ", " #b ", " #margin, ::testing::internal::near(a, b, margin))
#define ASSERT_NEAR(a, b, margin) \
  GTEST_RUNNER_FATAL_("ASSERT_NEAR", #a ", " #b ", " #margin, ::testing::internal::near(a, b, margin))

// The statement becomes the body of a lambda that is run at once, with the test's variables
// captured by reference. A `return` in it, including the one in an ASSERT_*, leaves only the
// lambda, and the check then sees a statement that threw nothing.
#define GTEST_RUNNER_RUN_(statement) [&] { statement; }
#define EXPECT_THROW(statement, type) \
  GTEST_RUNNER_NONFATAL_("EXPECT_THROW", #statement ", " #type, ::testing::internal::throws_as<type>(GTEST_RUNNER_RUN_(statement)))
#define ASSERT_THROW(statement, type) \
  GTEST_RUNNER_FATAL_("ASSERT_THROW", #statement ", " #type, ::testing::internal::throws_as<type>(GTEST_RUNNER_RUN_(statement)))
#define EXPECT_ANY_THROW(statement) \
  GTEST_RUNNER_NONFATAL_("EXPECT_ANY_THROW", #statement, ::testing::internal::throws_any(GTEST_RUNNER_RUN_(statement)))
#define ASSERT_ANY_THROW(statement) \
  GTEST_RUNNER_FATAL_("ASSERT_ANY_THROW", #statement, ::testing::internal::throws_any(GTEST_RUNNER_RUN_(statement)))
#define EXPECT_NO_THROW(statement) \
  GTEST_RUNNER_NONFATAL_("EXPECT_NO_THROW", #statement, ::testing::internal::throws_nothing(GTEST_RUNNER_RUN_(statement)))
#define ASSERT_NO_THROW(statement) \
  GTEST_RUNNER_FATAL_("ASSERT_NO_THROW", #statement, ::testing::internal::throws_nothing(GTEST_RUNNER_RUN_(statement)))

// Predicates: the names of the arguments are kept with them for the failure.
#define GTEST_RUNNER_PRED_(kind, macro, text, pred, ...)                                                  \
  GTEST_RUNNER_##kind##_(macro, #pred ", " text, ([&] {                                                   \
    static constexpr const char* gtest_names_[] = {GTEST_RUNNER_NAMES_(__VA_ARGS__)};                    \
    return ::testing::internal::predicate(gtest_names_, pred, __VA_ARGS__);                              \
  }()))
// Picks the macro for the number of names by appending a countdown and reading the sixth item. For
// x, y the list is x, y, 5, 4, 3, 2, 1, 0, whose sixth item is 2, giving GTEST_RUNNER_NAMES_2. The
// closing 0 leaves something for the `...` when there is just one name. More than five names need
// a longer countdown and more macros.
#define GTEST_RUNNER_NAMES_(...) GTEST_RUNNER_NAMES_N_(__VA_ARGS__, 5, 4, 3, 2, 1, 0)(__VA_ARGS__)
#define GTEST_RUNNER_NAMES_N_(a, b, c, d, e, n, ...) GTEST_RUNNER_NAMES_##n
#define GTEST_RUNNER_NAMES_1(a) #a
#define GTEST_RUNNER_NAMES_2(a, b) #a, #b
#define GTEST_RUNNER_NAMES_3(a, b, c) #a, #b, #c
#define GTEST_RUNNER_NAMES_4(a, b, c, d) #a, #b, #c, #d
#define GTEST_RUNNER_NAMES_5(a, b, c, d, e) #a, #b, #c, #d, #e

// NONFATAL or FATAL is pasted into the name of the macro that reports. The argument text is made
// here, before the arguments are passed on and expanded.
#define EXPECT_PRED1(pred, v1) GTEST_RUNNER_PRED_(NONFATAL, "EXPECT_PRED1", #v1, pred, v1)
#define EXPECT_PRED2(pred, v1, v2) GTEST_RUNNER_PRED_(NONFATAL, "EXPECT_PRED2", #v1 ", " #v2, pred, v1, v2)
#define EXPECT_PRED3(pred, v1, v2, v3) GTEST_RUNNER_PRED_(NONFATAL, "EXPECT_PRED3", #v1 ", " #v2 ", " #v3, pred, v1, v2, v3)
#define EXPECT_PRED4(pred, v1, v2, v3, v4) \
  GTEST_RUNNER_PRED_(NONFATAL, "EXPECT_PRED4", #v1 ", " #v2 ", " #v3 ", " #v4, pred, v1, v2, v3, v4)
#define EXPECT_PRED5(pred, v1, v2, v3, v4, v5) \
  GTEST_RUNNER_PRED_(NONFATAL, "EXPECT_PRED5", #v1 ", " #v2 ", " #v3 ", " #v4 ", " #v5, pred, v1, v2, v3, v4, v5)
// The `return` of the fatal form stands outside the lambda that computes the result, so it leaves
// the test's function and not just the lambda.
#define ASSERT_PRED1(pred, v1) GTEST_RUNNER_PRED_(FATAL, "ASSERT_PRED1", #v1, pred, v1)
#define ASSERT_PRED2(pred, v1, v2) GTEST_RUNNER_PRED_(FATAL, "ASSERT_PRED2", #v1 ", " #v2, pred, v1, v2)
#define ASSERT_PRED3(pred, v1, v2, v3) GTEST_RUNNER_PRED_(FATAL, "ASSERT_PRED3", #v1 ", " #v2 ", " #v3, pred, v1, v2, v3)
#define ASSERT_PRED4(pred, v1, v2, v3, v4) \
  GTEST_RUNNER_PRED_(FATAL, "ASSERT_PRED4", #v1 ", " #v2 ", " #v3 ", " #v4, pred, v1, v2, v3, v4)
#define ASSERT_PRED5(pred, v1, v2, v3, v4, v5) \
  GTEST_RUNNER_PRED_(FATAL, "ASSERT_PRED5", #v1 ", " #v2 ", " #v3 ", " #v4 ", " #v5, pred, v1, v2, v3, v4, v5)

// Predicate formatters are given the arguments' text and values and make the message.
#define EXPECT_PRED_FORMAT1(f, v1) GTEST_RUNNER_NONFATAL_("EXPECT_PRED_FORMAT1", #f ", " #v1, f(#v1, v1))
// The formatter must return an AssertionResult: the macro initialises its variable with `=`, and
// the constructors from bool are explicit, so a plain bool does not compile.
#define EXPECT_PRED_FORMAT2(f, v1, v2) GTEST_RUNNER_NONFATAL_("EXPECT_PRED_FORMAT2", #f ", " #v1 ", " #v2, f(#v1, #v2, v1, v2))
#define EXPECT_PRED_FORMAT3(f, v1, v2, v3) \
  GTEST_RUNNER_NONFATAL_("EXPECT_PRED_FORMAT3", #f ", " #v1 ", " #v2 ", " #v3, f(#v1, #v2, #v3, v1, v2, v3))
#define EXPECT_PRED_FORMAT4(f, v1, v2, v3, v4)                                                   \
  GTEST_RUNNER_NONFATAL_("EXPECT_PRED_FORMAT4", #f ", " #v1 ", " #v2 ", " #v3 ", " #v4, \
                         f(#v1, #v2, #v3, #v4, v1, v2, v3, v4))
#define EXPECT_PRED_FORMAT5(f, v1, v2, v3, v4, v5)                                                         \
  GTEST_RUNNER_NONFATAL_("EXPECT_PRED_FORMAT5", #f ", " #v1 ", " #v2 ", " #v3 ", " #v4 ", " #v5, \
                         f(#v1, #v2, #v3, #v4, #v5, v1, v2, v3, v4, v5))
#define ASSERT_PRED_FORMAT1(f, v1) GTEST_RUNNER_FATAL_("ASSERT_PRED_FORMAT1", #f ", " #v1, f(#v1, v1))
#define ASSERT_PRED_FORMAT2(f, v1, v2) GTEST_RUNNER_FATAL_("ASSERT_PRED_FORMAT2", #f ", " #v1 ", " #v2, f(#v1, #v2, v1, v2))
#define ASSERT_PRED_FORMAT3(f, v1, v2, v3) \
  GTEST_RUNNER_FATAL_("ASSERT_PRED_FORMAT3", #f ", " #v1 ", " #v2 ", " #v3, f(#v1, #v2, #v3, v1, v2, v3))
#define ASSERT_PRED_FORMAT4(f, v1, v2, v3, v4)                                                \
  GTEST_RUNNER_FATAL_("ASSERT_PRED_FORMAT4", #f ", " #v1 ", " #v2 ", " #v3 ", " #v4, \
                      f(#v1, #v2, #v3, #v4, v1, v2, v3, v4))
#define ASSERT_PRED_FORMAT5(f, v1, v2, v3, v4, v5)                                                      \
  GTEST_RUNNER_FATAL_("ASSERT_PRED_FORMAT5", #f ", " #v1 ", " #v2 ", " #v3 ", " #v4 ", " #v5, \
                      f(#v1, #v2, #v3, #v4, #v5, v1, v2, v3, v4, v5))

// Failures without a condition: no `if` of their own, so that `if (c) FAIL();` is as
// free of warnings as with GoogleTest.
#define GTEST_RUNNER_ALWAYS_(file, line, macro, fatal, on_failure)                                     \
  on_failure ::testing::internal::AssertHelper{file, line, macro, "", ::testing::AssertionFailure(), fatal} = \
      ::testing::Message()
#define ADD_FAILURE() GTEST_RUNNER_ALWAYS_(__FILE__, __LINE__, "ADD_FAILURE", false, )
// Reports at a place the caller names. The values go into a braced helper, so the line must fit an
// int without narrowing: a variable of type std::size_t does not compile.
#define ADD_FAILURE_AT(file, line) GTEST_RUNNER_ALWAYS_(file, line, "ADD_FAILURE_AT", false, )
#define GTEST_FAIL() GTEST_RUNNER_ALWAYS_(__FILE__, __LINE__, "FAIL", true, return)
#define GTEST_SUCCEED() ::testing::internal::SuccessHelper{__FILE__, __LINE__} = ::testing::Message()
#ifndef GTEST_DONT_DEFINE_FAIL
// A suite that uses the name FAIL for something else can define the guard and still write
// GTEST_FAIL(); SUCCEED below works the same way.
#define FAIL() GTEST_FAIL()
#endif
#ifndef GTEST_DONT_DEFINE_SUCCEED
#define SUCCEED() GTEST_SUCCEED()
#endif

// Ends the function it is in; the test is reported skipped once its tear-down is done.
#define GTEST_SKIP() return ::testing::internal::SkipHelper{__FILE__, __LINE__} = ::testing::Message()
