// The marks a test can carry: ignore, should_panic and the integration kind.

#include <runner/test.h>

#include <stdexcept>

TEST("marks::needs_network", ignore("needs the network")) { FAIL("never runs in a normal run"); }

TEST("marks::divides_by_zero", should_panic("division by zero")) {
  throw std::domain_error("division by zero");
}

// The message lacks the expected text, so throwing alone does not satisfy the mark.
TEST("marks::fails_for_another_reason", should_panic("division by zero")) {
  throw std::out_of_range("index 7 past the end");
}

TEST("marks::connects_to_database", integration) { CHECK(1 + 1 == 2); }

BENCH("marks::sums_a_thousand", b) {
  int numbers[1000];
  for (int i = 0; i < 1000; ++i) numbers[i] = i;
  // Returning the sum gives each iteration a result to keep: 499500, the total of 0 to 999.
  b.iter([&] {
    long sum = 0;
    for (const int n : numbers) sum += n;
    return sum;
  });
}
