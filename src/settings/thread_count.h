#pragma once

#include <cstdint>
#include <optional>

#include "common/environment.h"

// TEST_THREADS when set; a malformed value is a fatal error.
std::optional<std::uint64_t> env_thread_count(const Environment& environment);

// The processors available to this process: its affinity set, within its cgroup's CPU
// quota; 1 when they cannot be told.
std::uint64_t available_processors();
