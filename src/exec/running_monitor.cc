/*
 * Works out when a running test is due for a notice or a stop, from its start and a clock reading
 * the caller passes in; it stops nothing itself. Limits are in milliseconds, moments in
 * nanoseconds. next_due gives the earliest moment at which notice_due or stop_due becomes true.
 */
#include "exec/running_monitor.h"

#include <algorithm>

RunningMonitor::RunningMonitor(std::uint64_t notice_after_nanoseconds, const TestRunOptions& options)
    : notice_after_(notice_after_nanoseconds) {
  // Left empty when excess does not fail a test; then only a test's own time-out can stop it.
  if (options.thresholds && options.thresholds->fail_on_excess) limits_ = options.thresholds;
}

namespace {

std::optional<std::uint64_t> critical_limit_ms(const std::optional<TimeThresholds>& limits, const TestEntry& test) {
  if (!limits) return std::nullopt;
  return thresholds_for(*limits, test.kind).critical_ms * kHardLimitFactor;
}

}  // namespace

std::optional<std::uint64_t> RunningMonitor::stop_after_ms(const TestEntry& test) const {
  const std::optional<std::uint64_t> critical = critical_limit_ms(limits_, test);
  if (test.timeout_ms == 0) return critical;
  // The shorter limit wins: a critical time of 100 ms allows 1000 ms, so a time-out of 300 ms
  // stops the test at 300.
  return critical ? std::min<std::uint64_t>(*critical, test.timeout_ms) : test.timeout_ms;
}

std::string RunningMonitor::stop_message(const TestEntry& test) const {
  const std::optional<std::uint64_t> critical = critical_limit_ms(limits_, test);
  // Must choose as stop_after_ms does, so that the message names the limit that applied; a tie
  // goes to the time-out.
  if (test.timeout_ms != 0 && (!critical || test.timeout_ms <= *critical)) {
    return "test did not finish within its time-out of " + std::to_string(test.timeout_ms) + " ms, and was stopped";
  }
  return "test did not finish within " + std::to_string(critical.value_or(0)) +
         " ms, ten times its critical time, and was stopped";
}

bool RunningMonitor::notice_due(const RunningTest& running, std::uint64_t now) const {
  // The min makes a start later than now count as no time elapsed, where the unsigned difference
  // would wrap to a huge one.
  return running.test != nullptr && !running.noticed && now - std::min(now, running.since) >= notice_after_;
}

std::optional<std::uint64_t> RunningMonitor::notice_at(const RunningTest& running) const {
  if (running.test == nullptr || running.noticed) return std::nullopt;
  return running.since + notice_after_;
}

bool RunningMonitor::stop_due(const RunningTest& running, std::uint64_t now) const {
  if (running.test == nullptr) return false;
  const std::optional<std::uint64_t> limit = stop_after_ms(*running.test->entry);
  return limit && now - std::min(now, running.since) >= *limit * 1'000'000;
}

std::optional<std::uint64_t> RunningMonitor::next_due(const RunningTest& running) const {
  if (running.test == nullptr) return std::nullopt;
  std::optional<std::uint64_t> due = notice_at(running);
  if (const std::optional<std::uint64_t> limit = stop_after_ms(*running.test->entry)) {
    const std::uint64_t stop = running.since + *limit * 1'000'000;
    due = due ? std::min(*due, stop) : stop;
  }
  return due;
}
