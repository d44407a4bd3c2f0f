#include "compute_body.h"

#include <runner/bench.h>

#include <cstdlib>

namespace {

std::uint64_t iterations() {
  const char* text = std::getenv("BENCH_SPIN_ITERATIONS");
  return text == nullptr ? 600'000 : std::strtoull(text, nullptr, 10);
}

}  // namespace

std::uint64_t spin_about_a_millisecond(std::uint64_t seed) {
  static const std::uint64_t count = iterations();
  // An odd multiply and an xor-shift are both bijections, so a non-zero start never
  // reaches 0; the barrier keeps every round from being folded or vectorised away.
  std::uint64_t value = seed | 1;
  for (std::uint64_t i = 0; i < count; ++i) {
    value ^= value >> 29;
    value *= 0xbf58476d1ce4e5b9u;
    runner::do_not_optimize(value);
  }
  return value;
}
