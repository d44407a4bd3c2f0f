#pragma once

// <gmock/gmock.h> for suites that include it for EXPECT_THAT and its matchers: those are
// the harness's, under GoogleTest's names. The mocking library itself is not provided;
// each of its macros fails to compile with a message saying so (the README's "GoogleTest
// suites" section says why and how to wire a mocking library to the harness).

#include <gtest/gtest.h>

#define GTEST_RUNNER_NO_MOCKING_(feature)                                                              \
  static_assert(sizeof(char) == 0, feature " belongs to GoogleTest's mocking library, which the "    \
                                           "harness's GoogleTest layer does not provide: see the "      \
                                           "README, section \"GoogleTest suites\"")

#define MOCK_METHOD(...) GTEST_RUNNER_NO_MOCKING_("MOCK_METHOD")
#define MOCK_CONST_METHOD0(...) GTEST_RUNNER_NO_MOCKING_("MOCK_CONST_METHOD0")
#define MOCK_METHOD0(...) GTEST_RUNNER_NO_MOCKING_("MOCK_METHOD0")
#define MOCK_METHOD1(...) GTEST_RUNNER_NO_MOCKING_("MOCK_METHOD1")
#define MOCK_METHOD2(...) GTEST_RUNNER_NO_MOCKING_("MOCK_METHOD2")
#define MOCK_METHOD3(...) GTEST_RUNNER_NO_MOCKING_("MOCK_METHOD3")
#define EXPECT_CALL(...) GTEST_RUNNER_NO_MOCKING_("EXPECT_CALL")
#define ON_CALL(...) GTEST_RUNNER_NO_MOCKING_("ON_CALL")
