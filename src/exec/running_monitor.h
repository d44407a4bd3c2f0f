#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/planned_test.h"
#include "common/test_entry.h"
#include "exec/run_test.h"

// A test still running at this many times its critical time is stopped.
inline constexpr std::uint64_t kHardLimitFactor = 10;

// A running test, as the monitor watches it.
struct RunningTest {
  const PlannedTest* test = nullptr;  // none: nothing runs
  std::uint64_t since = 0;          // monotonic nanoseconds
  bool noticed = false;             // its running-long notice has been given
};

// When a running test is to be reported as running long, and when it is to be stopped
// (only where its time limit fails it), so that a run can sleep until the nearest of
// these moments instead of looking at fixed intervals.
class RunningMonitor {
 public:
  RunningMonitor(std::uint64_t notice_after_nanoseconds, const TestRunOptions& options);

  // The hard limit of `test` in milliseconds: its own time-out, or ten times its critical
  // time where that fails it, whichever is nearer; none when it may run for ever.
  std::optional<std::uint64_t> stop_after_ms(const TestEntry& test) const;
  // Why a test stopped at its hard limit fails.
  std::string stop_message(const TestEntry& test) const;

  bool notice_due(const RunningTest& running, std::uint64_t now) const;
  // When the running-long notice falls due; none: nothing runs, or it has been given.
  std::optional<std::uint64_t> notice_at(const RunningTest& running) const;
  bool stop_due(const RunningTest& running, std::uint64_t now) const;
  // The next moment something falls due for `running`; none: nothing ever will.
  std::optional<std::uint64_t> next_due(const RunningTest& running) const;

 private:
  std::uint64_t notice_after_;
  std::optional<TimeThresholds> limits_;  // only when they fail a test that exceeds them
};
