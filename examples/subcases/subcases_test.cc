// Subcases: each path through them runs the test from the top. Some paths fail on
// purpose; the output shows the order in which the passes ran.

#include <runner/subcase.h>

#include <stdexcept>
#include <string>
#include <vector>

TEST("subcases::stack") {
  std::vector<int> stack;
  runner::print("top\n");
  SUBCASE("push") {
    stack.push_back(1);
    SUBCASE("then pop") {
      stack.pop_back();
      runner::print("push > then pop\n");
      CHECK(stack.empty());
    }
    SUBCASE("then push") {
      stack.push_back(2);
      runner::print("push > then push\n");
      CHECK(stack.size() == 3);
    }
  }
  SUBCASE("empty") {
    runner::print("empty\n");
    REQUIRE(!stack.empty());
    runner::print("not reached\n");
  }
  SUBCASE("throws") {
    runner::print("throws\n");
    throw std::runtime_error("no stack here");
  }
}

TEST("subcases::in_a_loop") {
  int total = 0;
  for (int size = 1; size <= 3; ++size) {
    SUBCASE("size " + std::to_string(size)) {
      total += size;
      runner::print("size " + std::to_string(size) + "\n");
      CHECK(size != 2);
    }
  }
  CHECK(total > 0);
}

TEST("subcases::all_pass") {
  int value = 1;
  SUBCASE("double") { value *= 2; }
  SUBCASE("negate") { value = -value; }
  CHECK(value != 1);
}
