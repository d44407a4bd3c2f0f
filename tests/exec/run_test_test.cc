/*
 * Runs small test bodies through run_test_in_place and checks what each becomes: an outcome, a
 * message, kept output and a time rating. The bodies report to TestContext::current(), throw, or
 * raise a fatal error, so they are meant to be called during a run. Each case wraps a body in a
 * TestEntry, adjusts the entry or the TestRunOptions, and compares the result. Only the
 * fatal-error case needs the harness hooks, which it installs and takes down itself.
 */
#include "exec/run_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/fatal.h"
#include "entry/harness_hooks.h"
#include "exec/test_context.h"

namespace {

void passes() {}
void fails_a_check() { TestContext::current()->add_failure("x.cc:1: CHECK(false) failed\n"); }
void throws_overflow() { throw std::overflow_error("overflow in add"); }
void raises_a_fatal_error() { fatal("internal check failed"); }
void fails_two_checks() {
  TestContext::current()->add_failure("x.cc:1: CHECK(a) failed\n  values: 1 == 2\n");
  TestContext::current()->add_failure("x.cc:2: CHECK(b) failed\n");
}
void fails_in_a_loop() {
  for (int i = 0; i < 100'000; ++i) TestContext::current()->add_failure("x.cc:3: CHECK(i < 0) failed\n");
}
// The first report is over the limit by itself, so the short one after it can never fit.
void fails_big_then_small() {
  TestContext::current()->add_failure(std::string(TestContext::kFailureMessageLimit + 10, 'L') + "\n");
  TestContext::current()->add_failure("x.cc:4: CHECK(short) failed\n");
}
void prints() { TestContext::current()->write_output("said something\n"); }
void prints_partial_lines_and_fails() {
  TestContext::current()->write_output("half a line");
  TestContext::current()->add_failure("x.cc:1: CHECK(a) failed\n");
  TestContext::current()->write_output("whole line\n");
  TestContext::current()->add_failure("x.cc:2: CHECK(b) failed\n");
}
void sleeps() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

// Fields left out keep their defaults, so the test runs as a plain one. The name is what the
// fatal-error report shows as the thread's name.
TestEntry test(void (*body)()) { return TestEntry{.name = "t", .test_body = body}; }

TestEntry should_panic(void (*body)(), std::string_view expected = {}) {
  TestEntry entry = test(body);
  entry.should_panic = true;
  entry.expected_panic = expected;
  return entry;
}

}  // namespace

// An exception counts as a failure just as a failed check does. should_panic turns the verdict
// round: with no expected text the exception is enough to pass, otherwise the message must contain
// the text, so "overflow in add" passes for "overflow" and fails for "underflow".
TEST(RunTestTest, OutcomesOfShouldPanic) {
  struct Case {
    TestEntry entry;
    TestOutcome outcome;
    const char* message;
  };
  const Case cases[] = {
      {test(passes), TestOutcome::Passed, ""},
      {test(fails_a_check), TestOutcome::Failed, "x.cc:1: CHECK(false) failed"},
      {test(throws_overflow), TestOutcome::Failed, "test threw std::overflow_error: overflow in add"},
      {should_panic(throws_overflow), TestOutcome::Passed, ""},
      {should_panic(throws_overflow, "overflow"), TestOutcome::Passed, ""},
      {should_panic(throws_overflow, "underflow"), TestOutcome::Failed,
       "test failed, but no failure message contains the expected text \"underflow\""},
      {should_panic(passes), TestOutcome::Failed, "test did not fail, but it is marked should_panic"},
  };
  for (const Case& c : cases) {
    const TestResult result = run_test_in_place(c.entry, TestRunOptions{});
    EXPECT_EQ(result.outcome, c.outcome) << c.message;
    EXPECT_EQ(result.message, c.message);
  }
}

TEST(RunTestTest, TheMessageHoldsEveryFailureUpToItsLimit) {
  EXPECT_EQ(run_test_in_place(test(fails_two_checks), TestRunOptions{}).message,
            "x.cc:1: CHECK(a) failed\n  values: 1 == 2\nx.cc:2: CHECK(b) failed");

  const std::string looped = run_test_in_place(test(fails_in_a_loop), TestRunOptions{}).message;
  // The slack of 64 is for the closing note, which does not count towards the limit.
  EXPECT_LE(looped.size(), TestContext::kFailureMessageLimit + 64);
  EXPECT_TRUE(looped.starts_with("x.cc:3: CHECK(i < 0) failed\nx.cc:3: CHECK(i < 0) failed\n")) << looped.substr(0, 80);
  // sizeof counts the terminating zero, which stands in for the newline between reports: 27
  // characters plus 1 is 28. As n joined reports take 28n - 1 characters, (limit + 1) / 28 of them
  // fit.
  const std::size_t shown = (TestContext::kFailureMessageLimit + 1) / sizeof("x.cc:3: CHECK(i < 0) failed");
  EXPECT_TRUE(looped.ends_with("failed\n[... " + std::to_string(100'000 - shown) + " more failures not shown ...]"))
      << looped.substr(looped.size() > 80 ? looped.size() - 80 : 0);

  // The first report is whole whatever its size; what does not fit after it is counted.
  const std::string big = run_test_in_place(test(fails_big_then_small), TestRunOptions{}).message;
  EXPECT_EQ(big, std::string(TestContext::kFailureMessageLimit + 10, 'L') + "\n[... 1 more failure not shown ...]");
}

TEST(RunTestTest, AFatalErrorInsideATestFailsItWithTheReportAsOutput) {
  install_harness_hooks();
  const TestResult result = run_test_in_place(test(raises_a_fatal_error), TestRunOptions{});
  // Put back before the checks, so the hook does not stay installed whatever they find.
  restore_default_report_hook();
  EXPECT_EQ(result.outcome, TestOutcome::Failed);
  EXPECT_EQ(result.message, "internal check failed");
  // The report names the test's thread, and went to the test instead of standard error.
  EXPECT_TRUE(result.output.starts_with("\nthread 't' (")) << result.output;
  EXPECT_NE(result.output.find("panicked at tests/exec/run_test_test.cc:"), std::string::npos);
  EXPECT_TRUE(result.output.ends_with(":\ninternal check failed\n")) << result.output;
}

TEST(RunTestTest, OutputIsKeptForFailuresAndWhenAskedFor) {
  TestRunOptions options;
  EXPECT_EQ(run_test_in_place(test(prints), options).output, "");
  options.keep_passing_output = true;
  EXPECT_EQ(run_test_in_place(test(prints), options).output, "said something\n");
}

// "half a line" has no newline, so one is added before the report; "whole line" ends with its own
// and gets no second.
TEST(RunTestTest, AFailureReportStartsALineOfItsOwn) {
  EXPECT_EQ(run_test_in_place(test(prints_partial_lines_and_fails), TestRunOptions{}).output,
            "half a line\nx.cc:1: CHECK(a) failed\nwhole line\nx.cc:2: CHECK(b) failed\n");
}

// The body would fail if it ran, so an Ignored outcome shows that it did not. In the second case
// the entry itself is not marked ignored: the plan made with run_tests off is what skips it.
TEST(RunTestTest, IgnoredTestsAndTestsUnderBenchOnlyDoNotRun) {
  TestEntry ignored = test(fails_a_check);
  ignored.ignored = true;
  ignored.ignore_reason = "slow";
  const TestResult skipped = run_test_in_place(ignored, TestRunOptions{});
  EXPECT_EQ(skipped.outcome, TestOutcome::Ignored);
  EXPECT_EQ(skipped.message, "slow");
  const TestEntry plain = test(fails_a_check);
  const PlannedTest bench_only = plan_test(plain, ActionRules{.run_tests = false});
  EXPECT_EQ(run_test_in_place(bench_only, TestRunOptions{}).outcome, TestOutcome::Ignored);
}

TEST(RunTestTest, TimeIsRatedByTheThresholdsOfTheKind) {
  TestRunOptions options;
  // The body sleeps for at least 30 ms, past the critical 10 ms of the default kind but well below
  // the 100 ms at which integration tests stop being fast.
  options.thresholds = TimeThresholds{false, {1, 10}, {100, 1000}, {100, 1000}};
  EXPECT_EQ(run_test_in_place(test(sleeps), options).time_rating, TimeRating::Critical);
  TestEntry integration = test(sleeps);
  integration.kind = TestKind::Integration;
  EXPECT_EQ(run_test_in_place(integration, options).time_rating, TimeRating::Fast);
  options.thresholds->fail_on_excess = true;
  const TestResult over = run_test_in_place(test(sleeps), options);
  EXPECT_EQ(over.outcome, TestOutcome::TimeLimitExceeded);
  EXPECT_EQ(over.message, "test ran longer than the critical time of 10 ms");
}
