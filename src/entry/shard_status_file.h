#pragma once

#include <optional>
#include <string_view>

#include "common/io_error.h"

// Creates the file at `path`, or updates its time when it exists: a build system that
// shards takes it as the sign that a run keeps to its shard. Nothing without a path.
IoResult<> touch_shard_status_file(std::optional<std::string_view> path);
