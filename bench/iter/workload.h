#pragma once

// The loops both harnesses time, compiled the same way in both programs.

#include <cstdint>
#include <vector>

// 1,000 integers made at run time in another source, so the optimiser knows nothing of
// them and cannot fold their sum.
const std::vector<int>& thousand_values();

inline std::int64_t sum_of(const std::vector<int>& values) {
  std::int64_t sum = 0;
  for (const int value : values) sum += value;
  return sum;
}
