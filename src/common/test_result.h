#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/elapsed.h"
#include "common/test_entry.h"

enum class TestOutcome : std::uint8_t {
  Passed,
  Failed,
  TimeLimitExceeded,  // ran past its critical time under --ensure-time, or was stopped
  Ignored,
  Measured,  // a benchmark that ran under --bench
};

// A benchmark's figure per iteration, in nanoseconds.
struct BenchFigure {
  double median = 0;
  double spread = 0;  // between the quartiles
  std::uint64_t iterations = 0;
};

// A name and a value the test recorded about itself, for the reports that carry them.
struct TestProperty {
  std::string name;
  std::string value;
};

// How a test's run time compares with the thresholds of its kind.
enum class TimeRating : std::uint8_t { Fast, Warn, Critical };

// How one test ended, as the main thread hands it to the report.
struct TestResult {
  const TestEntry* test = nullptr;
  TestOutcome outcome = TestOutcome::Passed;
  // Why it failed (the first failure's report), or why it is ignored; may be empty.
  std::string message;
  // What the test wrote while its output was captured, failure reports included.
  std::string output;
  Elapsed exec_time;
  TimeRating time_rating = TimeRating::Fast;
  std::optional<BenchFigure> bench;
  // How many times it ran: more than once only for a test marked for retries that failed.
  std::uint32_t attempts = 1;
  // In the order recorded, those of the attempt reported.
  std::vector<TestProperty> properties;

  // Passed, but only after failing: reported so, never silently.
  bool flaky() const { return outcome == TestOutcome::Passed && attempts > 1; }

  bool failed() const {
    return outcome == TestOutcome::Failed || outcome == TestOutcome::TimeLimitExceeded;
  }
};
