/*
 * Lets assertions written with GoogleTest's matcher names run on the matchers of
 * ::runner::matchers. Names that agree come in by using-declarations, others through small
 * forwarding functions, and combinations are built with the matchers' own &&, || and ! operators.
 * EXPECT_THAT and ASSERT_THAT hand value and matcher to internal::that, which turns the harness's
 * Outcome into the AssertionResult that the shared assertion macros take.
 */
#pragma once

// EXPECT_THAT and ASSERT_THAT with the harness's matchers under GoogleTest's names.

#include <runner/compat/gtest/internal/assertions.h>
#include <runner/matchers.h>

namespace testing {

using ::runner::matchers::Contains;
using ::runner::matchers::Each;
using ::runner::matchers::ElementsAre;
using ::runner::matchers::EndsWith;
using ::runner::matchers::Eq;
using ::runner::matchers::Ge;
using ::runner::matchers::Gt;
using ::runner::matchers::IsEmpty;
using ::runner::matchers::Le;
using ::runner::matchers::Lt;
using ::runner::matchers::MatchesRegex;
using ::runner::matchers::ContainsRegex;
using ::runner::matchers::Ne;
using ::runner::matchers::SizeIs;
using ::runner::matchers::StartsWith;
using ::runner::matchers::UnorderedElementsAre;

inline auto HasSubstr(std::string_view text) { return ::runner::matchers::ContainsSubstring(text); }
inline auto StrCaseEq(std::string_view text) { return ::runner::matchers::EqualsIgnoringCase(text); }
inline auto DoubleNear(double target, double margin) { return ::runner::matchers::WithinAbs(target, margin); }
inline auto FloatNear(float target, float margin) { return ::runner::matchers::WithinAbs(target, margin); }
template <class F>
auto Truly(F predicate) {
  return ::runner::matchers::Predicate(predicate, "satisfies the predicate");
}
template <class A, class B>
auto AllOf(const A& a, const B& b) {
  return a && b;
}
template <class A, class B, class C, class... More>
auto AllOf(const A& a, const B& b, const C& c, const More&... more) {
  // Folds from the left until two arguments remain: AllOf(a, b, c, d) becomes ((a && b) && c) &&
  // d. The two-argument overload stays declared above this one so that the call finds it.
  return AllOf(a && b, c, more...);
}
template <class A, class B>
auto AnyOf(const A& a, const B& b) {
  return a || b;
}
template <class A, class B, class C, class... More>
auto AnyOf(const A& a, const B& b, const C& c, const More&... more) {
  return AnyOf(a || b, c, more...);
}
template <class A>
auto Not(const A& a) {
  return !a;
}

namespace internal {

template <class T, class M>
AssertionResult that(const T& value, const M& matcher) {
  const ::runner::detail::Outcome outcome = ::runner::detail::evaluate_that(value, matcher);
  if (outcome.passed) return AssertionSuccess();
  return AssertionFailure() << outcome.detail;
}

}  // namespace internal
}  // namespace testing

// The label is the source text, such as "v, ElementsAre(1, 2)". Commas inside parentheses are
// fine, but a bare one, as in Foo<int, 2>, would split the macro's arguments.
#define EXPECT_THAT(value, matcher) \
  GTEST_RUNNER_NONFATAL_("EXPECT_THAT", #value ", " #matcher, ::testing::internal::that(value, matcher))
#define ASSERT_THAT(value, matcher) \
  GTEST_RUNNER_FATAL_("ASSERT_THAT", #value ", " #matcher, ::testing::internal::that(value, matcher))
