#pragma once

#include "common/environment.h"
#include "common/io_error.h"
#include "common/test_entry.h"
#include "settings/run_settings.h"

// Prints what the registry holds after filtering, in the chosen format (--list).
IoResult<> list_tests(const RunSettings& settings, TestRegistry entries, const Environment& environment);
