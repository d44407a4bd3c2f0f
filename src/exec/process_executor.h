#pragma once

#include <span>
#include <string>

#include "common/io_error.h"
#include "common/test_entry.h"
#include "exec/executor.h"

// What starting worker processes needs beyond the execution options.
struct ProcessSetup {
  std::span<const std::string> arguments;  // the command line the run was started with
  TestRegistry registry;                   // the program's tests, as a worker sees them
  bool benchmarks = false;                 // the plan holds benchmarks to measure
};

// Whether tests can run in worker processes here.
bool processes_available();

// Runs `tests` like execute_tests, but in worker processes of this same program, so a
// test that crashes, exits or hangs fails alone. Up to `options.threads` workers take
// tests from a shared plan; each test's output is what reached the worker's standard
// output and error (C stdio, raw writes and child processes included). A worker that
// dies takes its current test with it and is replaced. With time thresholds that fail
// on excess, a test still running at ten times its critical time is stopped and fails.
// On every way out, no worker or process they started is left running.
IoResult<> execute_in_processes(std::span<const TestEntry> tests, const ExecutionOptions& options,
                                const ProcessSetup& setup, ExecutionListener& listener);
