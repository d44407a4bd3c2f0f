#pragma once

#include <time.h>

#include <cstdint>

// A span of time on the monotonic clock, as whole seconds and nanoseconds.
struct Elapsed {
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;  // below 1000000000

  double as_seconds() const {
    return static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9;
  }
  std::uint64_t as_nanoseconds() const { return seconds * 1'000'000'000u + nanoseconds; }
  static Elapsed from_nanoseconds(std::uint64_t nanoseconds) {
    return Elapsed{nanoseconds / 1'000'000'000u, static_cast<std::uint32_t>(nanoseconds % 1'000'000'000u)};
  }

  friend bool operator==(const Elapsed&, const Elapsed&) = default;
};

// Nanoseconds on the monotonic clock since an arbitrary start.
inline std::uint64_t monotonic_nanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

// Time from `start_nanoseconds` (as monotonic_nanoseconds gave it) until now.
inline Elapsed elapsed_since(std::uint64_t start_nanoseconds) {
  return Elapsed::from_nanoseconds(monotonic_nanoseconds() - start_nanoseconds);
}
