#pragma once

#include <cstdint>
#include <string_view>

#include "common/test_entry.h"

// What a run does with one of its tests.
enum class TestAction : std::uint8_t {
  Run,      // its body runs; a benchmark's body runs once, untimed
  Measure,  // a benchmark, timed
  Ignore,   // reported as ignored, without running
};

// One test of a run with the run's decision about it; the entry stays as registered.
// 16 bytes: a run plans each of its tests, 10,000 of them in 40 pages.
struct PlannedTest {
  const TestEntry* entry = nullptr;
  TestAction action = TestAction::Run;
  // Ignored as a death test whose process is not its own, whatever its marks say.
  bool death_test_apart = false;

  // Why it is ignored.
  std::string_view ignore_reason() const {
    return death_test_apart ? std::string_view("death test, run only in worker processes") : entry->ignore_reason;
  }
};

// What decides a test's action besides its own marks.
struct ActionRules {
  bool honour_ignore_marks = true;  // false when ignored tests are asked for
  bool run_tests = true;            // false: only benchmarks run, other tests are ignored
  bool measure_benchmarks = false;
  // Each test's process is the run's own (a worker), so a death test may end it.
  bool own_process = false;
};

PlannedTest plan_test(const TestEntry& entry, const ActionRules& rules);
