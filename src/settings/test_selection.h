#pragma once

#include "common/test_entry.h"
#include "settings/run_settings.h"

// Whether a run or listing keeps `entry`: name filters (substring or exact), --skip,
// --exclude-should-panic and the ignored mode. In a normal run ignored entries stay, to be
// reported as ignored.
bool selected_by_settings(const RunSettings& settings, const TestEntry& entry);
