#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/environment.h"
#include "common/test_entry.h"

// A build system's test filter (Bazel's --test_filter), given through the environment.
inline constexpr const char* kBridgeFilterVariable = "TESTBRIDGE_TEST_ONLY";

// The filter TESTBRIDGE_TEST_ONLY holds; nothing when it is unset or empty.
std::optional<std::string_view> env_bridge_filter(const Environment& environment);

// Whether `filter` keeps the entry: its name contains the filter, as a name filter on
// the command line would have it.
bool bridge_filter_keeps(std::string_view filter, const TestEntry& entry);
