/*
 * Checks when a running test is due for a notice or a stop, without running or waiting for
 * anything. Each case builds a monitor from a notice delay and thresholds, describes a running
 * test by its plan, start time and whether it was already noticed, and passes in the current time
 * as a plain number. Moments are counted in units of which kMs makes a millisecond, while stop
 * limits come back in milliseconds.
 */
#include "exec/running_monitor.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t kMs = 1'000'000;

TestRunOptions limited(bool fail_on_excess) {
  TestRunOptions options;
  TimeThresholds thresholds;
  thresholds.unit = {1, 2};
  thresholds.integration = {5, 7};
  thresholds.fail_on_excess = fail_on_excess;
  options.thresholds = thresholds;
  return options;
}

}  // namespace

TEST(RunningMonitorTest, EachDeadlineFallsDueAtItsMoment) {
  TestEntry unit;
  unit.kind = TestKind::Unit;
  TestEntry integration;
  integration.kind = TestKind::Integration;
  const PlannedTest planned_unit{&unit};
  const PlannedTest planned_integration{&integration};
  const RunningMonitor monitor(60'000 * kMs, limited(true));
  // Started at 1000 ms, so the stop falls at 1000 + 10 * 2 = 1020 ms and the notice at 1000 +
  // 60,000 = 61,000 ms; next_due gives the earlier one. A deadline is due at its exact moment, not
  // one unit before.
  const RunningTest running{&planned_unit, 1000 * kMs, false};
  // Ten times the critical time of its kind.
  EXPECT_EQ(monitor.stop_after_ms(unit), 20u);
  EXPECT_EQ(monitor.stop_after_ms(integration), 70u);
  EXPECT_EQ(monitor.next_due(running), 1020 * kMs);
  EXPECT_FALSE(monitor.stop_due(running, 1020 * kMs - 1));
  EXPECT_TRUE(monitor.stop_due(running, 1020 * kMs));
  EXPECT_FALSE(monitor.notice_due(running, 60'999 * kMs));
  EXPECT_TRUE(monitor.notice_due(running, 61'000 * kMs));
  EXPECT_EQ(monitor.notice_at(running), 61'000 * kMs);
  // Once noticed, only the stop is ahead; with nothing running, nothing is.
  EXPECT_EQ(monitor.next_due(RunningTest{&planned_integration, 0, true}), 70 * kMs);
  EXPECT_EQ(monitor.next_due(RunningTest{}), std::nullopt);
  EXPECT_EQ(monitor.notice_at(RunningTest{&planned_integration, 0, true}), std::nullopt);
  EXPECT_EQ(monitor.notice_at(RunningTest{}), std::nullopt);
}

TEST(RunningMonitorTest, ThresholdsThatOnlyReportStopNothing) {
  TestEntry unit;
  const PlannedTest planned_unit{&unit};
  const RunningMonitor monitor(60'000 * kMs, limited(false));
  const RunningTest running{&planned_unit, 0, false};
  EXPECT_EQ(monitor.stop_after_ms(unit), std::nullopt);
  EXPECT_FALSE(monitor.stop_due(running, 1'000'000 * kMs));
  EXPECT_EQ(monitor.next_due(running), 60'000 * kMs);
  // With the notice already given and no stop limit, nothing is left to wait for.
  EXPECT_EQ(monitor.next_due(RunningTest{&planned_unit, 0, true}), std::nullopt);
}

TEST(RunningMonitorTest, AnOwnTimeOutStopsAtTheNearerLimit) {
  struct Case {
    bool fail_on_excess;
    std::uint32_t timeout_ms;
    std::optional<std::uint64_t> stop_ms;
    const char* message;
  };
  // The thresholds alone would stop at 10 * 2 = 20 ms, and only when fail_on_excess is set. A
  // time-out of 15 is nearer and wins, 50 loses to 20, and 0 means the test has none; the message
  // names the limit that applied.
  const Case cases[] = {
      {false, 15, 15, "test did not finish within its time-out of 15 ms, and was stopped"},
      {true, 15, 15, "test did not finish within its time-out of 15 ms, and was stopped"},
      {true, 50, 20, "test did not finish within 20 ms, ten times its critical time, and was stopped"},
      {false, 0, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    TestEntry unit;
    unit.timeout_ms = c.timeout_ms;
    const RunningMonitor monitor(60'000 * kMs, limited(c.fail_on_excess));
    EXPECT_EQ(monitor.stop_after_ms(unit), c.stop_ms);
    if (c.message != nullptr) {
      EXPECT_EQ(monitor.stop_message(unit), c.message);
    }
  }
}
