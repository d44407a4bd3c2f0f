// Output on every stream the harness captures in-process.

#include <runner/test.h>

#include <iostream>

TEST("output::writes_to_every_stream") {
  std::cout << "to std::cout\n";
  std::cerr << "to std::cerr\n";
  std::clog << "to std::clog\n";
  runner::print("through runner::print\n");
}

TEST("output::writes_then_fails") {
  std::cout << "state before the failure: 42\n";
  REQUIRE(6 * 7 == 43);
  std::cout << "never printed\n";
}
