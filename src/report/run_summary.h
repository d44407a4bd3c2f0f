#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/elapsed.h"
#include "common/test_entry.h"
#include "common/test_result.h"

// A test together with the output captured while it ran.
struct TestOutput {
  const TestEntry* test = nullptr;
  std::string output;
};

// The state of one run that the writers read in begin_run and end_run.
struct RunSummary {
  std::uint64_t total = 0;
  std::uint64_t passed = 0;
  std::uint64_t failed = 0;
  std::uint64_t ignored = 0;
  std::uint64_t filtered_out = 0;
  std::uint64_t measured = 0;
  std::optional<Elapsed> exec_time;
  std::vector<TestOutput> failures;
  std::vector<TestOutput> successes;
  std::vector<TestOutput> time_failures;
  bool show_output = false;

  // Counts a finished test and keeps what the closing sections show of it. Passing
  // tests keep their output only when it is to be shown.
  void record(TestResult result);
};

// Counters of a listing.
struct ListingSummary {
  std::uint64_t tests = 0;
  std::uint64_t benchmarks = 0;
  std::uint64_t ignored = 0;
};
