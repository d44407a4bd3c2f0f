#pragma once

#include "common/test_entry.h"

// The tests this program was built with, read from the descriptors TEST and BENCH leave
// in the program, sorted by name so their order does not depend on how it was linked.
// Two tests of one name are a fatal error naming both. Read once; later calls return
// the same registry.
TestRegistry registered_tests();

// The same tests to choose among, checked for twins as registered_tests() does; a program
// whose tests all come from descriptors gets entries made only for the tests a run or
// listing selects, and no sorting of names it does not keep.
TestCatalog registered_catalog();

// For a part of this library whose tests are made at start (the GoogleTest layer's TEST
// and TEST_F): `source` appends entries of its own to those read, reserving `room` more
// for the dynamic tests that follow, and they are merged by name with the rest as the
// dynamic tests are, without a dynamic test's record each. Call at static initialisation.
using EntrySource = void (*)(std::vector<TestEntry>& entries, std::size_t room);
void add_entry_source(EntrySource source);
