#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry/test_registry.h"

// Elapsed time of a run on the monotonic clock.
struct Elapsed {
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;  // below 1000000000

  double as_seconds() const {
    return static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9;
  }
};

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
  std::map<std::string, std::pair<double, double>> metrics;  // value, noise
  std::vector<TestOutput> failures;
  std::vector<TestOutput> successes;
  std::vector<TestOutput> ignores;
  std::vector<TestOutput> time_failures;
  bool show_output = false;
};

// Counters of a listing.
struct ListingSummary {
  std::uint64_t tests = 0;
  std::uint64_t benchmarks = 0;
  std::uint64_t ignored = 0;
};
