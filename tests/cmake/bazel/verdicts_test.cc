// Added beside the Bazel example by the test that runs it: one test of each verdict.
#include <runner/test.h>

TEST("verdicts::passes") { CHECK(1 + 1 == 2); }
TEST("verdicts::fails") { CHECK(1 + 1 == 3); }
TEST("verdicts::ignored", ignore("shows how an ignored test reaches Bazel")) {}
