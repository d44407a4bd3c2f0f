#include "exec/running_monitor.h"

#include <algorithm>

RunningMonitor::RunningMonitor(std::uint64_t notice_after_nanoseconds, const TestRunOptions& options)
    : notice_after_(notice_after_nanoseconds) {
  if (options.thresholds && options.thresholds->fail_on_excess) limits_ = options.thresholds;
}

std::optional<std::uint64_t> RunningMonitor::stop_after_ms(const TestEntry& test) const {
  if (!limits_) return std::nullopt;
  return thresholds_for(*limits_, test.kind).critical_ms * kHardLimitFactor;
}

bool RunningMonitor::notice_due(const RunningTest& running, std::uint64_t now) const {
  return running.test != nullptr && !running.noticed && now - std::min(now, running.since) >= notice_after_;
}

bool RunningMonitor::stop_due(const RunningTest& running, std::uint64_t now) const {
  if (running.test == nullptr) return false;
  const std::optional<std::uint64_t> limit = stop_after_ms(*running.test);
  return limit && now - std::min(now, running.since) >= *limit * 1'000'000;
}

std::optional<std::uint64_t> RunningMonitor::next_due(const RunningTest& running) const {
  if (running.test == nullptr) return std::nullopt;
  std::optional<std::uint64_t> due;
  if (!running.noticed) due = running.since + notice_after_;
  if (const std::optional<std::uint64_t> limit = stop_after_ms(*running.test)) {
    const std::uint64_t stop = running.since + *limit * 1'000'000;
    due = due ? std::min(*due, stop) : stop;
  }
  return due;
}
