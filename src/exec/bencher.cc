// The timer a benchmark's body receives, and how the harness hands one over.

#include "exec/bencher.h"

#include <runner/bench.h>

#include "common/elapsed.h"
#include "exec/bench_statistics.h"

namespace runner::detail {

// Sets the mode before the body runs and reads the figure back from the Bencher afterwards, since
// the body itself returns nothing used here.
struct BencherAccess {
  static std::optional<BenchFigure> run(const TestEntry& test, BenchMode mode) {
    Bencher bencher;
    bencher.measuring_ = mode == BenchMode::Measure;
    test.bench_body(bencher);
    if (!bencher.measured_) return std::nullopt;
    return BenchFigure{bencher.median_, bencher.spread_, bencher.iterations_};
  }
};

}  // namespace runner::detail

std::uint64_t runner::Bencher::now() { return monotonic_nanoseconds(); }

// Called from the benchmark's body. Outside measuring mode the loop runs once, its time is
// discarded and measured_ stays untouched. A second call while measuring replaces the first one's
// figure.
void runner::Bencher::measure(void* context, Loop loop) {
  if (!measuring_) {
    loop(context, 1);
    return;
  }
  const BenchFigure figure = measure_loop(loop, context);
  measured_ = true;
  median_ = figure.median;
  spread_ = figure.spread;
  iterations_ = figure.iterations;
}

std::optional<BenchFigure> run_bench_body(const TestEntry& test, BenchMode mode) {
  return runner::detail::BencherAccess::run(test, mode);
}
