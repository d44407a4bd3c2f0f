#pragma once

#include "common/environment.h"
#include "common/io_error.h"
#include "common/test_entry.h"
#include "settings/run_environment.h"
#include "settings/run_settings.h"

// Prints what the registry holds after filtering, in the chosen format (--list), to the
// sink the environment's terminal decides.
IoResult<> list_tests(const RunSettings& settings, const RunEnvironment& values, TestRegistry entries,
                      const Environment& environment);
