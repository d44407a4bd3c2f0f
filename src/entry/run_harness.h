#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/test_entry.h"

// The process arguments as UTF-8 text; an argument that is not valid UTF-8 is a fatal
// error naming it.
std::vector<std::string> read_arguments(std::span<char* const> argv);

// Reads the saved arguments and hands them with the program's registered tests to the
// harness; returns the exit status.
int run_harness();
