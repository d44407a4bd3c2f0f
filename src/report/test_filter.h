#pragma once

#include <vector>

#include "entry/test_registry.h"
#include "settings/run_settings.h"

// The entries a run or listing keeps: name filters (substring or exact), --skip,
// --exclude-should-panic and the ignored mode, in registry order.
std::vector<const TestEntry*> select_tests(const RunSettings& settings,
                                           const std::vector<TestEntry>& entries);
