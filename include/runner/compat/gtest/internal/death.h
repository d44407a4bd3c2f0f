#pragma once

// Death tests: each EXPECT_DEATH or EXPECT_EXIT runs its statement in a child process of
// the test's own (forked there and then), and checks how the child ended and what it
// wrote on standard error. A child that returns from the statement fails the assertion.

#include <functional>
#include <string>

#include <runner/compat/gtest/internal/assertions.h>

namespace testing {

// The predicates of EXPECT_EXIT, given the child's wait status.
class ExitedWithCode {
 public:
  explicit ExitedWithCode(int code) : code_(code) {}
  bool operator()(int status) const;

 private:
  int code_;
};

class KilledBySignal {
 public:
  explicit KilledBySignal(int signal) : signal_(signal) {}
  bool operator()(int status) const;

 private:
  int signal_;
};

namespace internal {

// Whether the child died: it did not exit with status 0.
bool died(int status);

// Runs `statement` in a child; passes when `ended(status)` holds and its standard error
// has a match of the extended regular expression `pattern`.
AssertionResult death(const std::function<void()>& statement, const std::function<bool(int)>& ended,
                      const std::string& pattern);

}  // namespace internal
}  // namespace testing

#define GTEST_RUNNER_DEATH_(kind, macro, statement, ended, pattern)                                     \
  GTEST_RUNNER_##kind##_(macro, #statement ", " #pattern,                                                \
                         ::testing::internal::death([&] { statement; }, ended, pattern))

#define EXPECT_DEATH(statement, pattern) \
  GTEST_RUNNER_DEATH_(NONFATAL, "EXPECT_DEATH", statement, &::testing::internal::died, pattern)
#define ASSERT_DEATH(statement, pattern) \
  GTEST_RUNNER_DEATH_(FATAL, "ASSERT_DEATH", statement, &::testing::internal::died, pattern)
#define EXPECT_EXIT(statement, predicate, pattern) \
  GTEST_RUNNER_DEATH_(NONFATAL, "EXPECT_EXIT", statement, predicate, pattern)
#define ASSERT_EXIT(statement, predicate, pattern) \
  GTEST_RUNNER_DEATH_(FATAL, "ASSERT_EXIT", statement, predicate, pattern)
#define EXPECT_DEBUG_DEATH(statement, pattern) EXPECT_DEATH(statement, pattern)
#define ASSERT_DEBUG_DEATH(statement, pattern) ASSERT_DEATH(statement, pattern)
#define EXPECT_DEATH_IF_SUPPORTED(statement, pattern) EXPECT_DEATH(statement, pattern)
#define ASSERT_DEATH_IF_SUPPORTED(statement, pattern) ASSERT_DEATH(statement, pattern)
#define GTEST_HAS_DEATH_TEST 1
