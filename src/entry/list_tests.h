#pragma once

#include "common/io_error.h"
#include "common/test_entry.h"
#include "settings/run_environment.h"
#include "settings/run_settings.h"

// Prints what the registry holds after filtering, in the chosen format (--list), to
// standard output.
IoResult<> list_tests(const RunSettings& settings, const RunEnvironment& values, const TestCatalog& entries);
