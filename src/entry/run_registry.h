#pragma once

#include "common/environment.h"
#include "common/io_error.h"
#include "common/test_entry.h"
#include "settings/run_environment.h"
#include "settings/run_settings.h"

// Performs a run and reports it; true when no test failed.
IoResult<bool> run_registry(const RunSettings& settings, const RunEnvironment& values, TestRegistry entries,
                            const Environment& environment);
