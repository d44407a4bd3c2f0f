#pragma once

#include <cstdint>

#include "common/environment.h"

// TEST_THREADS when set (a malformed value is a fatal error), else the processors
// available to this process, else 1. Without tests to run the processors are not
// probed and the answer is 1.
std::uint64_t default_thread_count(const Environment& environment, bool tests_to_run = true);
