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

// Keeps the entries whose names contain `filter`, in their order, as a name filter on
// the command line would.
void keep_bridge_filtered(std::vector<const TestEntry*>& selected, std::string_view filter);
