#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/test_result.h"

// Runs a body `iterations` times and returns the nanoseconds that were timed.
using TimedLoop = std::uint64_t (*)(void* context, std::uint64_t iterations);

// How long measuring one benchmark may take, and how it is split.
struct BenchBudget {
  std::uint64_t sample_nanoseconds = 5'000'000;  // one sample runs the body this long
  std::uint64_t total_nanoseconds = 3'000'000'000;  // all samples together, roughly
  std::uint32_t samples = 50;
  std::uint64_t max_iterations = std::uint64_t{1} << 32;  // per sample
};

// Measures a body. First the iterations per sample: doubled from one until a sample
// takes `sample_nanoseconds`, or until the whole budget has passed on the monotonic
// clock, which set-up outside the timing can make happen first (a single iteration
// slower than the whole budget is the figure on its own). Then up to `samples` samples,
// at least one, fewer when the budget runs out,
// each giving nanoseconds per iteration. Samples outside the quartiles widened by 1.5
// times their distance are dropped as outliers; the figure is the median of the rest
// and the spread their interquartile range. A clock that does not advance gives 0.
BenchFigure measure_loop(TimedLoop loop, void* context, const BenchBudget& budget = {});

// The median and interquartile range of `values` after dropping outliers (as above).
BenchFigure summarise_samples(std::vector<double> values);
