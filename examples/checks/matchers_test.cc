// Matchers, floating-point tolerance and exception messages. Most tests here fail on
// purpose, to show what each failure says.

#include <runner/matchers.h>
#include <runner/test.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A matcher of one's own.
struct IsEven : runner::MatcherBase {
  // Comparing with 0 keeps negatives right: -3 % 2 is -1, which is still not even.
  bool match(int n) const { return n % 2 == 0; }
  std::string describe() const { return "is even"; }
};

int parse(const std::string& text) {
  // A sign is rejected along with letters, so "-1" throws invalid_argument here. Digits too large
  // for an int pass this test and make std::stoi throw out_of_range.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    throw std::invalid_argument("not a number: " + text);
  return std::stoi(text);
}

}  // namespace

TEST("matchers::pass") {
  const std::string greeting = "Hello, World";
  const std::vector<int> ids{3, 1, 2};
  CHECK_THAT(greeting, StartsWith("Hello") && EndsWith("World") && !ContainsSubstring("error"));
  CHECK_THAT(greeting, EqualsIgnoringCase("hello, world") || MatchesRegex("[A-Z].*"));
  CHECK_THAT(ids, UnorderedElementsAre(1, 2, 3) && SizeIs(3u) && Each(Gt(0)) && Contains(IsEven()));
  // 0.1 + 0.2 is the double next above 0.3, so even a distance of one step holds.
  CHECK_THAT(0.1 + 0.2, WithinAbs(0.3, 1e-12) && WithinRel(0.3) && WithinULP(0.3, 1));
  CHECK_THROWS_WITH(parse("x1"), "not a number: x1");
}

TEST("matchers::strings") {
  const std::string greeting = "Hello, World";
  CHECK_THAT(greeting, StartsWith("World"));
  CHECK_THAT(greeting, ContainsRegex("[0-9]+") || EqualsIgnoringCase("hello world"));
}

TEST("matchers::ranges") {
  const std::vector<int> ids{3, 1, 2};
  CHECK_THAT(ids, ElementsAre(1, 2, 3));
  CHECK_THAT(ids, UnorderedElementsAre(1, 2, 2));
  CHECK_THAT(ids, Each(IsEven()));
  CHECK_THAT(ids, Contains(Gt(5)) || IsEmpty());
  REQUIRE_THAT(ids, SizeIs(Ge(4u))) << "read from ids.txt";
}

TEST("matchers::floating_point") {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CHECK_THAT(1.0015, WithinAbs(1.0, 0.001));
  // The values are 0.2 apart, about twice 0.1% of either.
  CHECK_THAT(100.0, WithinRel(100.2, 0.001));
  // Floats just above 1 lie about 1.19e-7 apart, so 1e-6 is some 8 steps, not 4.
  CHECK_THAT(1.0f + 1e-6f, WithinULP(1.0f, 4));
  CHECK_THAT(nan, WithinAbs(nan, 1.0));
}

TEST("matchers::exceptions") {
  CHECK_THROWS_WITH(parse("x1"), "not a number");
  CHECK_THROWS_WITH(parse("x1"), ContainsSubstring("digit"));
  // "12" parses, so nothing is thrown at all.
  CHECK_THROWS_WITH(parse("12"), StartsWith("not"));
  // The sign makes parse throw invalid_argument, which is not an out_of_range.
  CHECK_THROWS_AS(parse("-1"), std::out_of_range);
}
