#pragma once

#include "common/test_entry.h"

// The tests this program was built with, read from the descriptors TEST and BENCH leave
// in the program, sorted by name so their order does not depend on how it was linked.
// Two tests of one name are a fatal error naming both. Read once; later calls return
// the same registry.
TestRegistry registered_tests();
