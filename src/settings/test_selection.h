#pragma once

#include <string_view>

#include "common/test_entry.h"
#include "settings/run_settings.h"

// Whether a run or listing keeps `entry`: name filters (substring or exact), --skip,
// --exclude-should-panic and the ignored mode. In a normal run ignored entries stay, to be
// reported as ignored.
bool selected_by_settings(const RunSettings& settings, const TestEntry& entry);

// The part of that which the name alone decides (filters and --skip): false for a test
// selected_by_settings would not keep either.
bool selected_by_name(const RunSettings& settings, std::string_view name);
