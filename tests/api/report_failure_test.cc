// The hook that fails a test from code that is not a check: what its failure says, and
// whether the test goes on.

#include <runner/failure.h>

#include <gtest/gtest.h>

#include <string>

#include "exec/run_test.h"

namespace {

std::string message_of(void (*body)()) {
  const TestEntry entry{.name = "t", .test_body = body};
  const TestResult result = run_test_in_place(entry, TestRunOptions{});
  return result.outcome == TestOutcome::Passed ? "" : result.message;
}

bool g_went_on = false;

}  // namespace

TEST(ReportFailureTest, NamesThePlaceWhenThereIsOne) {
  const struct {
    void (*body)();
    const char* message;
  } cases[] = {
      {[] { runner::report_failure("unexpected call", "mock.cc", 12); }, "mock.cc:12: unexpected call"},
      {[] { runner::report_failure("unexpected call", "mock.cc", 0); }, "mock.cc: unexpected call"},
      {[] { runner::report_failure("unexpected call", "", 12); }, "unexpected call"},
      {[] { runner::report_failure("unexpected call", nullptr, 12); }, "unexpected call"},
      // A mocking library's report ends in line breaks of its own.
      {[] { runner::report_failure("two\nlines\n\n", "m.cc", 3); }, "m.cc:3: two\nlines"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(c.body), c.message);
}

TEST(ReportFailureTest, TheTestGoesOnAfterAFailureAndEndsAfterAFatalOne) {
  g_went_on = false;
  EXPECT_EQ(message_of([] {
              runner::report_failure("first", "a.cc", 1);
              runner::report_failure("second", "a.cc", 2);
              g_went_on = true;
            }),
            "a.cc:1: first\na.cc:2: second");
  EXPECT_TRUE(g_went_on);

  g_went_on = false;
  EXPECT_EQ(message_of([] {
              runner::report_fatal_failure("fatal", "a.cc", 3);
              g_went_on = true;
            }),
            "a.cc:3: fatal");
  EXPECT_FALSE(g_went_on);
}
