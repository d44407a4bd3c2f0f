// Plain tests: one passes, one fails a check, one lets an exception escape.

#include <runner/test.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

int add(int a, int b) { return a + b; }

int parse_digit(char c) {
  if (c < '0' || c > '9') throw std::invalid_argument(std::string("not a digit: ") + c);
  return c - '0';
}

}  // namespace

TEST("arithmetic::adds") {
  CHECK(add(2, 2) == 4);
  REQUIRE(add(-1, 1) == 0);
}

TEST("arithmetic::adds_wrongly") {
  const std::vector<int> expected{1, 2, 3};
  CHECK(add(2, 2) == 5);
  CHECK(std::vector<int>{1, 2} == expected);
}

TEST("arithmetic::parses_every_digit") {
  for (char c : std::string("12a")) CHECK(parse_digit(c) >= 0);
}
