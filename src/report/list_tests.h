#pragma once

#include <vector>

#include "common/io_error.h"
#include "entry/test_registry.h"
#include "settings/environment.h"
#include "settings/run_settings.h"

// Prints what the registry holds after filtering, in the chosen format (--list).
IoResult<> list_tests(const RunSettings& settings, const std::vector<TestEntry>& entries,
                      const Environment& environment);
