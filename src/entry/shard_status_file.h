#pragma once

#include "common/environment.h"
#include "common/io_error.h"

inline constexpr const char* kShardStatusFileVariable = "TEST_SHARD_STATUS_FILE";

// Creates the file TEST_SHARD_STATUS_FILE names, or updates its time when it exists: a
// build system that shards takes it as the sign that a run keeps to its shard. Nothing
// when the variable is unset.
IoResult<> touch_shard_status_file(const Environment& environment);
