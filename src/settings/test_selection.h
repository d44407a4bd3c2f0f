#pragma once

#include <span>
#include <vector>

#include "common/test_entry.h"
#include "settings/run_settings.h"

// The entries a run or listing keeps, in registry order: name filters (substring or
// exact), --skip, --exclude-should-panic and the ignored mode. With --include-ignored
// or --ignored the kept entries lose their ignore mark, since they are to run; in a
// normal run ignored entries stay, to be reported as ignored.
std::vector<TestEntry> select_tests(const RunSettings& settings, std::span<const TestEntry> entries);

// A run without --bench runs each benchmark's body once, as a plain test.
void benchmarks_as_tests(std::vector<TestEntry>& selected);
