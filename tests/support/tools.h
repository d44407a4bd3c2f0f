#pragma once

#include <gtest/gtest.h>

#include <string>

// The outside checkers are part of what the tests need: a missing one fails, where a
// skip would let the check pass unseen.
::testing::AssertionResult tool_installed(const char* path, const char* package);

// The JUnit schema CI consumers validate against, from shared/ beside the checkout; empty
// when a clone lacks it.
std::string junit_schema();
