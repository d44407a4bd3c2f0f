// GoogleTest's TEST(Suite, Name) with the harness's own header: the build fails first with
// a line that says how to name a test and where the GoogleTest layer is.
#include <runner/test.h>

TEST(Suite, Name) {}
