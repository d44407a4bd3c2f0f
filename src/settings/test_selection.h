#pragma once

#include <span>
#include <vector>

#include "common/test_entry.h"
#include "settings/run_settings.h"

// The entries a run or listing keeps, in registry order: name filters (substring or
// exact), --skip, --exclude-should-panic and the ignored mode. In a normal run ignored
// entries stay, to be reported as ignored.
std::vector<const TestEntry*> select_tests(const RunSettings& settings, std::span<const TestEntry> entries);

// Whether the settings keep `entry`, as select_tests decides for each.
bool selected_by_settings(const RunSettings& settings, const TestEntry& entry);
