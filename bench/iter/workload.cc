#include "workload.h"

#include <unistd.h>

const std::vector<int>& thousand_values() {
  static const std::vector<int> values = [] {
    std::vector<int> made(1000);
    // Seeded by the process id: no two runs need see the same numbers.
    unsigned state = static_cast<unsigned>(::getpid()) | 1u;
    for (int& value : made) {
      state = state * 1103515245u + 12345u;
      value = static_cast<int>(state >> 16);
    }
    return made;
  }();
  return values;
}
