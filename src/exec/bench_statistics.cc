/*
 * Turns repeated timings of a loop into a median and a spread. measure_loop doubles the iteration
 * count until one pass lasts long enough, then times samples at that fixed count;
 * summarise_samples sorts them, drops outliers and takes quantiles of the rest. The time budget is
 * checked only between passes, so a long pass can overrun it.
 */
#include "exec/bench_statistics.h"

#include <algorithm>
#include <cmath>

#include "common/elapsed.h"

namespace {

// The value at fraction `q` of sorted `values`, interpolating between neighbours.
double quantile(std::span<const double> sorted, double q) {
  if (sorted.empty()) return 0;
  // For four values and q = 0.25 the position is 0.75: three quarters of the way from the first
  // value to the second.
  const double position = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(position));
  // The last value has no upper neighbour; the clamp keeps the index in range.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  const double fraction = position - static_cast<double>(below);
  return sorted[below] + (sorted[above] - sorted[below]) * fraction;
}

}  // namespace

BenchFigure summarise_samples(std::vector<double> values) {
  BenchFigure figure;
  if (values.empty()) return figure;
  std::sort(values.begin(), values.end());
  const double q1 = quantile(values, 0.25);
  const double q3 = quantile(values, 0.75);
  const double reach = 1.5 * (q3 - q1);
  // Filled in ascending order, so quantile can read it without another sort.
  std::vector<double> kept;
  for (const double value : values) {
    if (value >= q1 - reach && value <= q3 + reach) kept.push_back(value);
  }
  figure.median = quantile(kept, 0.5);
  figure.spread = quantile(kept, 0.75) - quantile(kept, 0.25);
  return figure;
}

BenchFigure measure_loop(TimedLoop loop, void* context, const BenchBudget& budget) {
  const std::uint64_t started = monotonic_nanoseconds();
  std::uint64_t iterations = 1;
  std::uint64_t timed = loop(context, iterations);
  if (timed >= budget.total_nanoseconds) {
    return BenchFigure{static_cast<double>(timed), 0, 1};
  }
  while (timed < budget.sample_nanoseconds && iterations < budget.max_iterations) {
    // Set-up outside the timing can make a pass last far longer than it times.
    if (monotonic_nanoseconds() - started >= budget.total_nanoseconds) break;
    iterations *= 2;
    timed = loop(context, iterations);
  }
  std::vector<double> per_iteration;
  std::uint64_t total_iterations = 0;
  for (std::uint32_t sample = 0; sample < budget.samples; ++sample) {
    const std::uint64_t nanoseconds = loop(context, iterations);
    per_iteration.push_back(static_cast<double>(nanoseconds) / static_cast<double>(iterations));
    total_iterations += iterations;
    // Checked after the sample is stored, so a budget already spent while doubling still leaves
    // one sample to summarise.
    if (monotonic_nanoseconds() - started >= budget.total_nanoseconds) break;
  }
  BenchFigure figure = summarise_samples(std::move(per_iteration));
  figure.iterations = total_iterations;
  return figure;
}
