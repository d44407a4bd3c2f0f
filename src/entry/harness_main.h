#pragma once

#include <string>
#include <vector>

#include "common/test_entry.h"

// One invocation: parse the command line, then help, list or run. Returns the exit
// status: 0 on success, 101 for every failure it reports.
int harness_main(const std::vector<std::string>& arguments, const TestCatalog& entries);
