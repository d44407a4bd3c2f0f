// Test names holding a line break: one that leaves a line no listing line looks like,
// and (with SHAPED) one whose two lines each look like a listing line.

#include <runner/test.h>

TEST("fine") {}
#if defined(SHAPED)
TEST("shaped: test\nlike two") {}
#else
TEST("line\nbreak: test") {}
#endif
