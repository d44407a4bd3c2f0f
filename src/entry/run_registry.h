#pragma once

#include "common/io_error.h"
#include "common/test_entry.h"
#include "settings/run_environment.h"
#include "settings/run_settings.h"
#include "term/terminal_entry.h"

// Performs a run and reports it to standard output as `terminal` describes it; true
// when no test failed.
IoResult<bool> run_registry(const RunSettings& settings, const RunEnvironment& values,
                            std::optional<TerminalEntry> terminal, TestRegistry entries);
