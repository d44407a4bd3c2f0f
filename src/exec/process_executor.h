#pragma once

#include <span>

#include "common/io_error.h"
#include "common/test_entry.h"
#include "exec/executor.h"

// Whether tests can run in worker processes here.
bool processes_available();

// Runs `tests` like execute_tests, but in worker processes forked from this one, so a
// test that crashes, exits or hangs fails alone. Up to `options.threads` workers take
// tests from a shared plan, each started once the ones before it are all in a test and
// have been running tests for a while (10 ms); each test's output is what reached the
// worker's standard output and error (C stdio, raw writes and child processes included). A worker that
// dies or stops takes its current test with it and is replaced. With time thresholds
// that fail on excess, a test still running at ten times its critical time is stopped
// at that moment and fails.
// On every way out, no worker or process they started is left running. The calling
// process must have no threads of its own running.
IoResult<> execute_in_processes(std::span<const PlannedTest> tests, const ExecutionOptions& options,
                                ExecutionListener& listener);
