// The exception checks, run inside a test as a program runs them: what passes, and what
// each failure says.

#define RUNNER_NO_SHORT_MACROS
#include <runner/check.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "api/failure_of.h"

namespace {

// std::out_of_range derives from std::logic_error and not from std::runtime_error or
// std::invalid_argument, which gives the type checks both a base that matches and types that do
// not.
int throws_range() { throw std::out_of_range("index 7"); }
// An int has no what(), so a failure can name just its type.
int throws_int() { throw 42; }
int returns() { return 1; }
// Fails for an n other than 1, and the REQUIRE then leaves before the return: requires_1_is(2)
// reports "values: 1 == 2".
int requires_1_is(int n) {
  RUNNER_REQUIRE(1 == n);
  return n;
}

struct Case {
  void (*body)();
  const char* message;  // "" when the test passes
};

// A REQUIRE ends the test: nothing after it may run.
bool g_went_on = false;

// Takes a pointer range so that a caller can also pass a single case and look at g_went_on
// afterwards.
void expect_cases(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c - begin);
    // Cleared before each body, so that a true value can come only from the case just run.
    g_went_on = false;
    EXPECT_EQ(failure_of(c->body), c->message);
  }
}

}  // namespace

TEST(ExceptionChecksTest, CheckThrowsAsWantsThatTypeOrOneDerivedFromIt) {
  const Case cases[] = {
      {[] { RUNNER_CHECK_THROWS_AS(throws_range(), std::out_of_range); }, ""},
      {[] { RUNNER_CHECK_THROWS_AS(throws_range(), std::logic_error); }, ""},
      {[] { RUNNER_CHECK_THROWS_AS(throws_int(), int); }, ""},
      {[] { RUNNER_CHECK_THROWS_AS(throws_range(), std::invalid_argument); },
       "CHECK_THROWS_AS(throws_range(), std::invalid_argument) failed\n"
       "  threw std::out_of_range: index 7"},
      {[] { RUNNER_CHECK_THROWS_AS(throws_int(), std::exception); },
       "CHECK_THROWS_AS(throws_int(), std::exception) failed\n  threw an exception of type int"},
      {[] { RUNNER_CHECK_THROWS_AS(returns(), std::exception); },
       "CHECK_THROWS_AS(returns(), std::exception) failed\n  no exception was thrown"},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

// Each body sets the flag right after its check, which shows whether the test was ended there.
TEST(ExceptionChecksTest, RequireThrowsAsEndsTheTestOnAWrongOrMissingException) {
  const Case cases[] = {
      {[] {
         RUNNER_REQUIRE_THROWS_AS(throws_range(), std::out_of_range);
         g_went_on = true;
       },
       ""},
      {[] {
         RUNNER_REQUIRE_THROWS_AS(throws_range(), std::runtime_error);
         g_went_on = true;
       },
       "REQUIRE_THROWS_AS(throws_range(), std::runtime_error) failed\n  threw std::out_of_range: index 7"},
      {[] {
         RUNNER_REQUIRE_THROWS_AS(returns(), std::out_of_range);
         g_went_on = true;
       },
       "REQUIRE_THROWS_AS(returns(), std::out_of_range) failed\n  no exception was thrown"},
  };
  for (const Case& c : cases) {
    // One case at a time, because the next one would clear g_went_on before it is read.
    expect_cases(&c, &c + 1);
    // An empty message means the check passed, and just then the body must have gone on: true for
    // the first case, false for the other two.
    EXPECT_EQ(g_went_on, *c.message == '\0') << c.message;
  }
}

// Without a failure both forms give the same result; with one, the texts differ in the macro's
// name.
TEST(ExceptionChecksTest, ThrowsAndNothrowInBothForms) {
  const Case cases[] = {
      {[] { RUNNER_CHECK_THROWS(throws_int()); }, ""},
      {[] { RUNNER_REQUIRE_THROWS(throws_range()); }, ""},
      {[] { RUNNER_CHECK_THROWS(returns()); }, "CHECK_THROWS(returns()) failed\n  no exception was thrown"},
      {[] { RUNNER_REQUIRE_THROWS(returns()); }, "REQUIRE_THROWS(returns()) failed\n  no exception was thrown"},
      {[] { RUNNER_CHECK_NOTHROW(returns()); }, ""},
      {[] { RUNNER_REQUIRE_NOTHROW(returns()); }, ""},
      {[] { RUNNER_CHECK_NOTHROW(throws_range()); },
       "CHECK_NOTHROW(throws_range()) failed\n  threw std::out_of_range: index 7"},
      {[] { RUNNER_REQUIRE_NOTHROW(throws_int()); },
       "REQUIRE_NOTHROW(throws_int()) failed\n  threw an exception of type int"},
  };
  expect_cases(std::begin(cases), std::end(cases));
}

TEST(ExceptionChecksTest, AFailedRequireInsideTheExpressionStillEndsTheTest) {
  // Its failure is the test's; no exception check may take its way out of the test.
  const Case cases[] = {
      {[] {
         // Were the REQUIRE's way out counted as a thrown exception, this check would be satisfied
         // and the body would go on.
         RUNNER_CHECK_THROWS(requires_1_is(2));
         g_went_on = true;
       },
       "REQUIRE(1 == n) failed\n  values: 1 == 2"},
      {[] {
         // Here the same mistake would add a second failure for an unexpected exception; the
         // expected text holds the REQUIRE's alone.
         RUNNER_CHECK_NOTHROW(requires_1_is(3));
         g_went_on = true;
       },
       "REQUIRE(1 == n) failed\n  values: 1 == 3"},
      {[] {
         // std::exception is the widest standard type to ask for, and even so the REQUIRE's exit
         // must pass through without a type mismatch being reported.
         RUNNER_CHECK_THROWS_AS(requires_1_is(4), std::exception);
         g_went_on = true;
       },
       "REQUIRE(1 == n) failed\n  values: 1 == 4"},
      {[] {
         // The text "x" must not be compared with anything, since no exception of the expression's
         // own was thrown.
         RUNNER_CHECK_THROWS_WITH(requires_1_is(5), "x");
         g_went_on = true;
       },
       "REQUIRE(1 == n) failed\n  values: 1 == 5"},
  };
  for (const Case& c : cases) {
    expect_cases(&c, &c + 1);
    // Unlike the REQUIRE_THROWS_AS cases, each of these bodies fails, so none may reach its last
    // statement.
    EXPECT_FALSE(g_went_on) << c.message;
  }
}
