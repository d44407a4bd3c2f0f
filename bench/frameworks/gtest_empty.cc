// An empty GoogleTest executable: main and the test list come from gtest_main.
#include <gtest/gtest.h>
