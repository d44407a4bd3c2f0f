#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "common/planned_test.h"
#include "common/test_entry.h"
#include "settings/run_environment.h"
#include "settings/run_settings.h"

// What a plan asks the machine, and only when it needs the answer.
struct PlanProbes {
  bool processes_available = false;  // tests can run in worker processes
  std::function<std::uint64_t()> processors;
  std::function<std::uint64_t()> wall_clock_seed;
};

// A run decided before it starts.
struct RunPlan {
  // In run order: the tests run side by side, then, in a run of benchmarks, the benchmarks
  // one at a time.
  std::vector<PlannedTest> tests;
  std::size_t measured_from = 0;
  std::size_t filtered_out = 0;  // registered but not selected, other shards' tests included
  std::optional<std::uint64_t> seed;  // the shuffle's
  std::uint64_t threads = 1;
  bool in_processes = false;
  bool benchmarks_apart = false;  // a run of benchmarks: they are reported as such, after the tests
  std::optional<TimeThresholds> thresholds;

  std::span<const PlannedTest> side_by_side() const { return std::span(tests).first(measured_from); }
  std::span<const PlannedTest> measured() const { return std::span(tests).subspan(measured_from); }
};

RunPlan plan_run(const RunSettings& settings, const TestCatalog& registry, const RunEnvironment& environment,
                 const PlanProbes& probes);

// The registry's entries a run or listing selects, in registry order: the command line's
// filters, then the environment's tags, bridge filter and shard.
std::vector<const TestEntry*> selected_entries(const RunSettings& settings, const TestCatalog& registry,
                                               const RunEnvironment& environment);
