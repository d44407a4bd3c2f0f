#pragma once

#include <optional>

#include "common/test_entry.h"
#include "common/test_result.h"

enum class BenchMode : std::uint8_t {
  Once,     // run the body a single time, as a test
  Measure,  // time it over many iterations
};

// Runs a benchmark's body with a timer in `mode`; the figure when it measured.
std::optional<BenchFigure> run_bench_body(const TestEntry& test, BenchMode mode);
