#include <runner/test.h>

TEST("fine") {}
TEST("line\nbreak: test") {}
