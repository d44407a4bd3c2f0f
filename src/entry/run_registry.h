#pragma once

#include <vector>

#include "common/io_error.h"
#include "entry/test_registry.h"
#include "settings/environment.h"
#include "settings/run_settings.h"

// Performs a run and reports it; true when no test failed.
IoResult<bool> run_registry(const RunSettings& settings, const std::vector<TestEntry>& entries,
                            const Environment& environment);
