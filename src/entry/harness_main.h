#pragma once

#include <string>
#include <vector>

#include "entry/test_registry.h"

// One invocation: parse the command line, then help, list or run. Returns only on
// success; every failure it reports ends the process with status 101.
void harness_main(const std::vector<std::string>& arguments, const std::vector<TestEntry>& entries);
