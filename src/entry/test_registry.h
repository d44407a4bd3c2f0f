#pragma once

#include "common/test_entry.h"

// Adds a test to the program's registry; called by the registration of each test
// before main runs.
void register_test(const TestEntry& entry);

// The registered tests sorted by name, so their order does not depend on how the
// program was linked. Two tests of one name are a fatal error naming both.
TestRegistry registered_tests();
