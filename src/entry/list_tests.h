#pragma once

#include "common/io_error.h"
#include "common/test_entry.h"
#include "settings/run_environment.h"
#include "settings/run_settings.h"
#include "term/terminal_entry.h"

// Prints what the registry holds after filtering, in the chosen format (--list), to
// standard output as `terminal` describes it.
IoResult<> list_tests(const RunSettings& settings, const RunEnvironment& values,
                      std::optional<TerminalEntry> terminal, TestRegistry entries);
