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
#include <runner/compat/gtest/internal/events.h>
#include <runner/compat/gtest/internal/matchers.h>
#include <runner/compat/gtest/internal/param.h>
#include <runner/compat/gtest/internal/test.h>
#include <runner/compat/gtest/internal/typed.h>

namespace testing {

// Runs the tests under the harness, with the command line InitGoogleTest kept
// (GoogleTest's flags translated); returns the harness's exit status.
int RunAllTests();

template <class A, class B>
constexpr bool StaticAssertTypeEq() noexcept {
  static_assert(std::is_same_v<A, B>, "StaticAssertTypeEq: the types differ");
  return true;
}

}  // namespace testing

inline int RUN_ALL_TESTS() { return ::testing::RunAllTests(); }
