// GoogleTest's TEST(Suite, Name) with the harness's own header: one error, the line that
// says how to name a test, and nothing about the names the habit spells out.
#include <runner/test.h>

TEST(Suite, Name) { CHECK(1 + 1 == 2); }
