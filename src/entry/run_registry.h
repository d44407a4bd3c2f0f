#pragma once

#include "common/io_error.h"
#include "common/test_entry.h"
#include "settings/run_environment.h"
#include "settings/run_settings.h"
#include "common/environment.h"

// Performs a run and reports it to standard output, coloured for the terminal that
// `environment` names; true when no test failed.
IoResult<bool> run_registry(const RunSettings& settings, const RunEnvironment& values,
                            const Environment& environment, const TestCatalog& entries);
