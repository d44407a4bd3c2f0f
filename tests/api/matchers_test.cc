// Matchers, CHECK_THAT, CHECK_THROWS_WITH and messages on checks: what passes, and what
// each failure says.

#define RUNNER_NO_SHORT_MACROS
#include <runner/matchers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/failure_of.h"

namespace {

// What a matcher of one's own needs: the base, a const match and a const describe. The tests below
// combine it with &&, || and ! like the built-in ones, and its description lands after "expected:
// " in the failure.
struct IsEven : runner::MatcherBase {
  bool match(int n) const { return n % 2 == 0; }
  std::string describe() const { return "is even"; }
};

// The body is a plain function pointer, so the lambdas in the tables cannot capture; the values
// they share stand at namespace scope for that reason.
struct Case {
  void (*body)();
  const char* failure;  // "" when it passes
};

// A mismatch does not stop the loop, so one run reports every wrong case, each with its index
// counted from 0.
void expect_cases(std::initializer_list<Case> cases) {
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    EXPECT_EQ(failure_of(c.body), c.failure);
  }
}

const std::string kGreeting = "Hello, World";
// Out of order on purpose: ElementsAre(1, 2, 3) must fail on it while UnorderedElementsAre(1, 2,
// 3) passes.
const std::vector<int> kIds = {3, 1, 2};
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Declared to return int though it always throws, so that it can stand as an expression inside the
// checks.
int throws_parse() { throw std::invalid_argument("not a number: x"); }

}  // namespace

// MatchesRegex wants the whole text and ContainsRegex any part of it: "W.r" is found in "Hello,
// World" but does not match all of it. The suffix "Hello, World!" is one character longer than the
// value, so EndsWith must cope with a suffix that cannot fit. In the last case "" holds no "x",
// and "^$" matches it, which the ! turns into a failure, so both sides of the || are false.
TEST(MatchersTest, StringMatchers) {
  expect_cases({
      {[] { RUNNER_CHECK_THAT(kGreeting, StartsWith("Hello") && EndsWith("World") && ContainsSubstring(", ")); }, ""},
      {[] { RUNNER_CHECK_THAT(kGreeting, EqualsIgnoringCase("hello, world")); }, ""},
      {[] { RUNNER_CHECK_THAT("abc", MatchesRegex("[a-c]+")); }, ""},
      {[] { RUNNER_CHECK_THAT(kGreeting, ContainsRegex("W.r")); }, ""},
      {[] { RUNNER_CHECK_THAT(kGreeting, StartsWith("World")); },
       "CHECK_THAT(kGreeting, StartsWith(\"World\")) failed\n  value: \"Hello, World\"\n"
       "  expected: starts with \"World\""},
      {[] { RUNNER_CHECK_THAT(kGreeting, EndsWith("Hello, World!")); },
       "CHECK_THAT(kGreeting, EndsWith(\"Hello, World!\")) failed\n  value: \"Hello, World\"\n"
       "  expected: ends with \"Hello, World!\""},
      {[] { RUNNER_CHECK_THAT(kGreeting, EqualsIgnoringCase("hello world")); },
       "CHECK_THAT(kGreeting, EqualsIgnoringCase(\"hello world\")) failed\n  value: \"Hello, World\"\n"
       "  expected: equals \"hello world\" ignoring case"},
      {[] { RUNNER_CHECK_THAT(kGreeting, MatchesRegex("W.r")); },
       "CHECK_THAT(kGreeting, MatchesRegex(\"W.r\")) failed\n  value: \"Hello, World\"\n"
       "  expected: matches the regular expression \"W.r\""},
      {[] { RUNNER_CHECK_THAT(std::string(""), ContainsSubstring("x") || !ContainsRegex("^$")); },
       "CHECK_THAT(std::string(\"\"), ContainsSubstring(\"x\") || !ContainsRegex(\"^$\")) failed\n  value: \"\"\n"
       "  expected: (contains \"x\") or (not (contains a match of the regular expression \"^$\"))"},
  });
}

// A plain value stands for equality, so Contains(4) is described as "equals 4", and matchers nest
// in the place of values. Each holds for an empty list, as no element breaks it. Extra parentheses
// around a braced value keep its commas from splitting the macro's arguments. std::vector<bool> is
// there because its elements are read through proxy objects and not as plain bool references.
TEST(MatchersTest, RangeMatchers) {
  // UnorderedElementsAre needs a full one-to-one pairing. For { 3, 1, 2 } against Ge(1), 1, Gt(2)
  // it is 2 with Ge(1), 1 with 1 and 3 with Gt(2), whatever order the matchers are tried in.
  // Against 1, 2, 2 the element 3 finds no partner, and against 1, 2 the counts differ, though
  // both matchers could be paired.
  expect_cases({
      {[] { RUNNER_CHECK_THAT(kIds, Contains(2) && Contains(runner::Gt(2)) && Each(runner::Ge(1))); }, ""},
      {[] { RUNNER_CHECK_THAT(kIds, ElementsAre(3, 1, 2) && UnorderedElementsAre(1, 2, 3) && SizeIs(3u)); }, ""},
      {[] { RUNNER_CHECK_THAT(std::list<std::string>{}, IsEmpty() && Each(StartsWith("x")) && SizeIs(0)); }, ""},
      {[] { RUNNER_CHECK_THAT((std::vector<bool>{true, false}), UnorderedElementsAre(false, true)); }, ""},
      // A greedy pairing takes 1 for Ge(1) and leaves nothing for Eq(1).
      {[] { RUNNER_CHECK_THAT(kIds, UnorderedElementsAre(Ge(1), 1, Gt(2))); }, ""},
      {[] { RUNNER_CHECK_THAT(kIds, Contains(4)); },
       "CHECK_THAT(kIds, Contains(4)) failed\n  value: { 3, 1, 2 }\n  expected: contains an element that equals 4"},
      {[] { RUNNER_CHECK_THAT(kIds, Each(Lt(3))); },
       "CHECK_THAT(kIds, Each(Lt(3))) failed\n  value: { 3, 1, 2 }\n  expected: has only elements that is less than 3"},
      {[] { RUNNER_CHECK_THAT(kIds, ElementsAre(1, 2, 3)); },
       "CHECK_THAT(kIds, ElementsAre(1, 2, 3)) failed\n  value: { 3, 1, 2 }\n"
       "  expected: has elements in order (equals 1, equals 2, equals 3)"},
      {[] { RUNNER_CHECK_THAT(kIds, UnorderedElementsAre(1, 2, 2)); },
       "CHECK_THAT(kIds, UnorderedElementsAre(1, 2, 2)) failed\n  value: { 3, 1, 2 }\n"
       "  expected: has elements in any order (equals 1, equals 2, equals 2)"},
      {[] { RUNNER_CHECK_THAT(kIds, UnorderedElementsAre(1, 2)); },
       "CHECK_THAT(kIds, UnorderedElementsAre(1, 2)) failed\n  value: { 3, 1, 2 }\n"
       "  expected: has elements in any order (equals 1, equals 2)"},
      {[] { RUNNER_CHECK_THAT(kIds, SizeIs(Gt(5u)) || IsEmpty()); },
       "CHECK_THAT(kIds, SizeIs(Gt(5u)) || IsEmpty()) failed\n  value: { 3, 1, 2 }\n"
       "  expected: (has a size that is greater than 5) or (is empty)"},
      {[] { RUNNER_CHECK_THAT((std::map<std::string, int>{{"a", 1}}), Contains(Eq(std::pair<const std::string, int>("a", 2)))); },
       "CHECK_THAT((std::map<std::string, int>{{\"a\", 1}}), Contains(Eq(std::pair<const std::string, int>(\"a\", 2)))) "
       "failed\n  value: { \"a\": 1 }\n  expected: contains an element that equals (\"a\", 2)"},
  });
}

// A Predicate without a text of its own is described as "satisfies the predicate". In the last
// case 3 and 1 pass because they are odd, but 2 is even and not above 2, so Each fails.
TEST(MatchersTest, PredicatesAndMatchersOfYourOwn) {
  expect_cases({
      {[] { RUNNER_CHECK_THAT(4, IsEven() && Predicate([](int n) { return n > 0; }, "is positive")); }, ""},
      {[] { RUNNER_CHECK_THAT(3, IsEven()); }, "CHECK_THAT(3, IsEven()) failed\n  value: 3\n  expected: is even"},
      {[] { RUNNER_CHECK_THAT(kIds, Each(!IsEven() || Predicate([](int n) { return n > 2; }))); },
       "CHECK_THAT(kIds, Each(!IsEven() || Predicate([](int n) { return n > 2; }))) failed\n  value: { 3, 1, 2 }\n"
       "  expected: has only elements that (not (is even)) or (satisfies the predicate)"},
  });
}

// The rows pair a value just inside a tolerance with one just outside. For WithinRel(100.2, 0.001)
// the difference is 0.2 and the allowance about 0.1, so 100.0 fails. 0.1 + 0.2 is the double next
// to 0.3, hence 1 ULP passes and 0 does not. NaN matches nothing, itself included, even with an
// infinite tolerance. An infinity matches itself with tolerance 0, where a bare subtraction would
// give NaN, but neither its opposite nor a finite value.
TEST(MatchersTest, FloatingPointToleranceHandlesNanAndInfinities) {
  const struct {
    double value;
    // One type holds all three kinds of tolerance, which lets them share a table.
    runner::matchers::FloatMatcher matcher;
    // ULPs are counted across zero: -0.0 and 0.0 are 0 apart, and the smallest negative and
    // positive values 2 apart, so a limit of 1 refuses them. A matcher made from a float counts in
    // float steps: the float after 1.0f is 1 step away, though as doubles the two lie 2^29 steps
    // apart. The largest double and infinity do not match although their bit patterns are
    // neighbours.
    bool matches;
  } cases[] = {
      {1.0005, runner::WithinAbs(1.0, 0.001), true},
      {1.0015, runner::WithinAbs(1.0, 0.001), false},
      {-1.0005, runner::WithinAbs(-1.0, 0.001), true},
      {100.0, runner::WithinRel(100.1, 0.001), true},
      {100.0, runner::WithinRel(100.2, 0.001), false},
      {0.1 + 0.2, runner::WithinRel(0.3), true},
      {0.1 + 0.2, runner::WithinULP(0.3, 1), true},
      {0.1 + 0.2, runner::WithinULP(0.3, 0), false},
      {-0.0, runner::WithinULP(0.0, 0), true},
      {std::nextafter(0.0, 1.0), runner::WithinULP(-0.0, 1), true},
      {std::nextafter(0.0, -1.0), runner::WithinULP(std::nextafter(0.0, 1.0), 1), false},
      {std::nextafter(1.0f, 2.0f), runner::WithinULP(1.0f, 1), true},
      {kNan, runner::WithinAbs(kNan, kInf), false},
      {1.0, runner::WithinAbs(kNan, kInf), false},
      {kNan, runner::WithinULP(kNan, 1000), false},
      {kInf, runner::WithinAbs(kInf, 0), true},
      {kInf, runner::WithinRel(kInf, 0.5), true},
      {-kInf, runner::WithinAbs(kInf, kInf), false},
      {1e308, runner::WithinAbs(kInf, kInf), false},
      {std::numeric_limits<double>::max(), runner::WithinULP(kInf, 1), false},
  };
  for (const auto& c : cases) {
    // Asks the matcher directly, without a test around it; the value and the description tell
    // which row went wrong.
    EXPECT_EQ(c.matcher.match(c.value), c.matches) << c.value << " " << c.matcher.describe();
  }
  // The failure texts. In the first, 1e-6 relative to 0.25 allows a difference of 2.5e-7, and the
  // value is 1e-6 away.
  expect_cases({
      {[] { RUNNER_CHECK_THAT(0.25 + 1e-6, WithinRel(0.25, 1e-6)); },
       "CHECK_THAT(0.25 + 1e-6, WithinRel(0.25, 1e-6)) failed\n  value: 0.250001\n"
       "  expected: is within 1e-06 relative to 0.25"},
      {[] { RUNNER_CHECK_THAT(kNan, WithinAbs(1.0, 0.5)); },
       "CHECK_THAT(kNan, WithinAbs(1.0, 0.5)) failed\n  value: nan\n  expected: is within 0.5 of 1"},
      {[] { RUNNER_CHECK_THAT(1.5f, WithinULP(1.25f, 2)); },
       "CHECK_THAT(1.5f, WithinULP(1.25f, 2)) failed\n  value: 1.5\n  expected: is within 2 ULPs of 1.25"},
  });
}

// A plain text must equal the whole of what(): "not a number" fails against "not a number: x",
// where a StartsWith would pass. An int carries no what() to compare, so throwing 7 is reported by
// its type, and an expression that throws nothing fails before the text matters.
TEST(MatchersTest, ThrowsWithATextOrAMatcher) {
  expect_cases({
      {[] { RUNNER_CHECK_THROWS_WITH(throws_parse(), "not a number: x"); }, ""},
      {[] { RUNNER_CHECK_THROWS_WITH(throws_parse(), StartsWith("not a") && EndsWith("x")); }, ""},
      {[] { RUNNER_CHECK_THROWS_WITH(throws_parse(), "not a number"); },
       "CHECK_THROWS_WITH(throws_parse(), \"not a number\") failed\n  what(): \"not a number: x\"\n"
       "  expected: equals \"not a number\""},
      {[] { RUNNER_CHECK_THROWS_WITH(throws_parse(), ContainsSubstring("digit")); },
       "CHECK_THROWS_WITH(throws_parse(), ContainsSubstring(\"digit\")) failed\n  what(): \"not a number: x\"\n"
       "  expected: contains \"digit\""},
      {[] { RUNNER_CHECK_THROWS_WITH(kIds.size(), "x"); },
       "CHECK_THROWS_WITH(kIds.size(), \"x\") failed\n  no exception was thrown"},
      {[] { RUNNER_REQUIRE_THROWS_WITH(throw 7, "x"); },
       "REQUIRE_THROWS_WITH(throw 7, \"x\") failed\n  threw an exception of type int"},
  });
}

// The message comes last, after the values or the expectation. It takes what the checks can show,
// such as the vector kIds, yet its strings and characters appear without quotes. kIds.at(0) is in
// range, so the check on it fails for want of an exception.
TEST(MatchersTest, AMessageFollowsAnyCheckAndShowsOnlyWhenItFails) {
  expect_cases({
      {[] {
         int row = 2;
         RUNNER_CHECK(row == 2) << "never shown " << row;
         RUNNER_CHECK(row == 3) << "row " << row << " of " << std::string("grid") << ' ' << 0.5;
       },
       "CHECK(row == 3) failed\n  values: 2 == 3\n  message: row 2 of grid 0.5"},
      {[] { RUNNER_REQUIRE_THAT(kIds, IsEmpty()) << "ids " << kIds; },
       "REQUIRE_THAT(kIds, IsEmpty()) failed\n  value: { 3, 1, 2 }\n  expected: is empty\n  message: ids { 3, 1, 2 }"},
      {[] { RUNNER_CHECK_NOTHROW(throws_parse()) << "parsing"; },
       "CHECK_NOTHROW(throws_parse()) failed\n  threw std::invalid_argument: not a number: x\n  message: parsing"},
      {[] { RUNNER_REQUIRE_THROWS_AS(kIds.at(0), std::out_of_range) << "at " << 0; },
       "REQUIRE_THROWS_AS(kIds.at(0), std::out_of_range) failed\n  no exception was thrown\n  message: at 0"},
      {[] {
         // A check is one statement: an else after it belongs to the if around it.
         if (kIds.empty())
           RUNNER_CHECK(false) << "not reached";
         else
           RUNNER_CHECK(kIds.size() == 4u) << "else";
       },
       "CHECK(kIds.size() == 4u) failed\n  values: 3 == 4\n  message: else"},
  });
}
