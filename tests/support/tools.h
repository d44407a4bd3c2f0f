#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/run_program.h"

// The outside checkers are part of what the tests need: a missing one fails, where a
// skip would let the check pass unseen.
::testing::AssertionResult tool_installed(const char* path, const char* package);

// The JUnit schema CI consumers validate against, from shared/ beside the checkout; empty
// when a clone lacks it.
std::string junit_schema();

// Runs a checking tool from /usr/bin on files; `argv` starts with its name.
ProgramRun run_checker(const std::string& tool, std::vector<std::string> argv);

// How many times `needle` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& needle);
