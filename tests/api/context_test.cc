// Context on failures: what each macro adds to a failure's report, its scope, its thread,
// and that it is read only when a check fails.

#define RUNNER_NO_SHORT_MACROS
#include <runner/context.h>
#include <runner/failure.h>

#include <gtest/gtest.h>

#include <string>
#include <algorithm>
#include <utility>
#include <vector>

#include "api/failure_of.h"

namespace {

// Counts the times a Counted is streamed; the test that uses it sets it back to zero first.
int g_reads = 0;

struct Counted {
  int value;
};
// Formatting has a side effect on purpose: it tells a test whether a captured value was turned
// into text at all.
std::ostream& operator<<(std::ostream& out, const Counted& counted) {
  ++g_reads;
  return out << "counted " << counted.value;
}

// A check outside the test's own body, to show that context set by a caller reaches the functions
// it calls.
void check_positive(int n) { RUNNER_CHECK(n > 0); }

}  // namespace

// failure_of drops the place of the first failure but leaves that of a later one, and a trace
// names its own place. Moving the scoped trace or the check after it within this source therefore
// means changing the expected text.
TEST(ContextTest, EachMacroAddsItsLinesOutermostFirst) {
  const struct {
    void (*body)();
    const char* message;
  } cases[] = {
      {[] {
         const int i = 3;
         RUNNER_INFO("row " << i << " of " << std::string("grid"));
         RUNNER_CHECK(i == 4);
       },
       "CHECK(i == 4) failed\n  values: 3 == 4\n  info: row 3 of grid"},
      {[] {
         const int width = 2;
         const std::vector<std::string> cells = {"a", "b, c"};
         // The argument text must be split at top-level commas alone: those in the string, in
         // std::max(1, 2) and in ',' belong to their values, so four captures come out.
         RUNNER_CAPTURE(width, cells[1], std::max(1, 2), ',');
         RUNNER_FAIL_CHECK("bad");
       },
       "bad\n  capture: width = 2\n  capture: cells[1] = \"b, c\"\n"
       "  capture: std::max(1, 2) = 2\n  capture: ',' = ','"},
      // Commas inside a template's arguments, and a comparison's angle brackets.
      {[] {
         const int a = 1;
         const int b = 2;
         // The comma in std::pair<int, int> must not split, yet a < b, b > a, which looks like a
         // template argument list, must give two captures.
         RUNNER_CAPTURE(std::pair<int, int>(4, 5).first, a < b, b > a);
         RUNNER_FAIL_CHECK("bad");
       },
       "bad\n  capture: std::pair<int, int>(4, 5).first = 4\n  capture: a < b = true\n  capture: b > a = true"},
      {[] {
         RUNNER_INFO("outer");
         {
           RUNNER_SCOPED_TRACE("called with " << -1);
           check_positive(-1);
         }
         RUNNER_CHECK(1 == 2);
       },
       "CHECK(n > 0) failed\n  values: -1 > 0\n  info: outer\n"
       "  trace: tests/api/context_test.cc:63: called with -1\n"
       // Out of the trace's scope, only the outer message is left.
       "tests/api/context_test.cc:66: CHECK(1 == 2) failed\n  values: 1 == 2\n  info: outer"},
      // The hook for other code reports with the context too.
      {[] {
         RUNNER_INFO("mock");
         runner::report_failure("unexpected call", "m.cc", 4);
       },
       "unexpected call\n  info: mock"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(c.body), c.message);
}

TEST(ContextTest, ShowsValuesAtTheFailureAndReadsThemOnlyThen) {
  g_reads = 0;
  EXPECT_EQ(failure_of([] {
              Counted counted{1};
              RUNNER_CAPTURE(counted);
              // A hundred passing checks with the capture in scope; formatting it for each would
              // push g_reads far beyond 1.
              for (int i = 0; i < 100; ++i) RUNNER_CHECK(i >= 0);
              // Changed after the capture was set up, so the expected "counted 2" shows that the
              // value is read at the failure.
              counted.value = 2;
              RUNNER_CHECK(counted.value == 1);
            }),
            "CHECK(counted.value == 1) failed\n  values: 2 == 1\n  capture: counted = counted 2");
  EXPECT_EQ(g_reads, 1);
}

TEST(ContextTest, AFailureWhileDescribingTheContextDoesNotDescribeItAgain) {
  EXPECT_EQ(failure_of([] {
              RUNNER_INFO("shown once");
              // Evaluating this message fails a check itself. That inner failure is reported first
              // and without context; describing the context for it would evaluate this message
              // again, without end.
              RUNNER_INFO([] {
                RUNNER_FAIL_CHECK("inner");
                return "then this";
              }());
              RUNNER_FAIL_CHECK("outer");
            }),
            "inner\ntests/api/context_test.cc:102: outer\n  info: shown once\n  info: then this");
}
