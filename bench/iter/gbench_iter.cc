// The loops of workload.h timed by Google Benchmark, as an independent measurement.

#include <benchmark/benchmark.h>

#include "workload.h"

namespace {

void empty(benchmark::State& state) {
  for (auto _ : state) {
  }
}
BENCHMARK(empty);

void empty_value(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(0);
}
BENCHMARK(empty_value);

void sum_1000(benchmark::State& state) {
  const std::vector<int>& values = thousand_values();
  for (auto _ : state) benchmark::DoNotOptimize(sum_of(values));
}
BENCHMARK(sum_1000);

}  // namespace

BENCHMARK_MAIN();
