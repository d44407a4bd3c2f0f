#pragma once

// GoogleTest's <gtest/gtest.h> over the harness: a suite written for GoogleTest builds
// unchanged against the runner::gtest target and runs as the harness's tests, named
// "Suite.Name". What is not provided fails to compile with a message naming it; the
// README's "GoogleTest suites" section lists both.

#ifndef RUNNER_NO_SHORT_MACROS
#define RUNNER_NO_SHORT_MACROS
#endif

#include <runner/compat/gtest/internal/assertions.h>
#include <runner/compat/gtest/internal/death.h>
#include <runner/compat/gtest/internal/matchers.h>
#include <runner/compat/gtest/internal/param.h>
#include <runner/compat/gtest/internal/test.h>
#include <runner/compat/gtest/internal/typed.h>

namespace testing {

// Runs the tests under the harness, with the command line InitGoogleTest kept
// (GoogleTest's flags translated); returns the harness's exit status.
int RunAllTests();

namespace internal {
// Instantiated only where a program uses what it stands for.
template <class Feature>
struct Unsupported {
  static_assert(!std::is_same_v<Feature, Feature>,
                "the GoogleTest event listener and reflection API (UnitTest, TestEventListeners, TestInfo, "
                "TestSuite, TestPartResult) is not provided by the harness's GoogleTest layer: the harness "
                "makes the reports; see the README, section \"GoogleTest suites\"");
};
struct ListenerApi;
}  // namespace internal

using UnitTest = internal::Unsupported<internal::ListenerApi>;
using TestEventListeners = internal::Unsupported<internal::ListenerApi>;
using TestEventListener = internal::Unsupported<internal::ListenerApi>;
using EmptyTestEventListener = internal::Unsupported<internal::ListenerApi>;
using TestInfo = internal::Unsupported<internal::ListenerApi>;
using TestSuite = internal::Unsupported<internal::ListenerApi>;
using TestPartResult = internal::Unsupported<internal::ListenerApi>;

template <class A, class B>
constexpr bool StaticAssertTypeEq() noexcept {
  static_assert(std::is_same_v<A, B>, "StaticAssertTypeEq: the types differ");
  return true;
}

}  // namespace testing

inline int RUN_ALL_TESTS() { return ::testing::RunAllTests(); }
