#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>

#include "common/result.h"
#include "common/test_entry.h"
#include "exec/executor.h"
#include "exec/worker_protocol.h"

// What a worker is started with: everything else it has from the run it is forked from.
struct WorkerStart {
  SharedPlan* plan = nullptr;
  std::size_t slot = 0;
  std::span<const PlannedTest> tests;
  const ExecutionOptions* options = nullptr;
  bool announce_starts = false;  // each test's start is a record of its own
  // A test to run again before any other, after its process ended in an attempt.
  std::optional<RetryStart> retry;
  pid_t parent = 0;  // the run's process
};

// The run's ends of a worker: the process, and the read ends of its two pipes.
struct WorkerProcess {
  pid_t pid = -1;
  int output = -1;   // the tests' output, separators between tests (non-blocking)
  int records = -1;  // result records (non-blocking)
};

// Forks a worker, which takes tests from the plan until none is left and then ends; an
// errno value when it cannot be started. The calling process must have no threads of
// its own running, so that the fork is a sound copy.
Result<WorkerProcess, int> start_worker_process(const WorkerStart& start);
