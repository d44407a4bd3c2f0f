/*
 * Gives discovery one enabled and one ignored test, both empty.
 */
#include <runner/test.h>

TEST("listed when ctest starts") {}
TEST("ignored when ctest starts", ignore) {}
