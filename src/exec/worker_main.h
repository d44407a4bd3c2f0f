#pragma once

#include <optional>

#include "common/environment.h"
#include "common/test_entry.h"
#include "settings/run_settings.h"

// When this start of the program is a child the harness started (the environment
// says so), runs what it was started for and returns the exit status; nothing otherwise.
//
// A worker (`__TEST_WORKER`) takes tests from the plan its parent shares, runs each
// in-process with its output going to its inherited descriptors, and reports each result
// as a record on its pipe. `__TEST_INVOKE=NAME` runs that one test, its output and
// failure reports on standard output and error, and exits 0 when it passed, 101 when
// not; with `__TEST_BENCH_BENCHMARKS` a benchmark is measured.
std::optional<int> run_as_child(const RunSettings& settings, TestRegistry entries,
                                const Environment& environment);
