// The loops of workload.h timed by our BENCH API.

#include <runner/bench.h>
#include <runner/test.h>

#include "workload.h"

BENCH("iter::empty", b) {
  b.iter([] {});
}

// A loop the optimiser must keep: one kept value per iteration, nothing else.
BENCH("iter::empty_value", b) {
  b.iter([] { return 0; });
}

BENCH("iter::sum_1000", b) {
  const std::vector<int>& values = thousand_values();
  b.iter([&] { return sum_of(values); });
}
