#pragma once

#include <cstdint>

#include "settings/environment.h"

// TEST_THREADS when set (a malformed value is a fatal error), else the processors
// available to this process, else 1.
std::uint64_t default_thread_count(const Environment& environment);
