#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "common/environment.h"
#include "common/test_entry.h"
#include "common/test_result.h"
#include "exec/run_test.h"
#include "exec/worker_baseline.h"
#include "exec/worker_protocol.h"
#include "settings/run_settings.h"

// What a worker process needs: everything else it has from the run that forked it.
struct WorkerSetup {
  SharedPlan* plan = nullptr;
  std::uint32_t slot = 0;
  std::span<const PlannedTest> tests;  // the run's tests, in plan order, each with what to do with it
  TestRunOptions options;
  bool fail_fast = false;
  int records = -1;     // the record pipe
  int separators = -1;  // the output pipe, for the separators between tests' output
  bool capturing = false;  // the output pipe is also the tests' descriptors 1 and 2
  int null_input = -1;     // open on /dev/null, which is the tests' descriptor 0
  const WorkerStartState* start = nullptr;  // what every test starts with, taken before the fork
  bool announce_starts = false;  // a record at each test's start, for its time limit
  std::optional<RetryStart> retry;  // a test to run again first
};

// The loop of a worker process: takes the next test from the plan until none is left,
// runs it in-process with its output going to the worker's own descriptors, and
// reports each result as a record. Returns the exit status. Called in a process forked
// within a RunCaptureScope, whose std::terminate handler it keeps.
int run_worker(const WorkerSetup& setup);

// What running one test by name came to, for the harness to tell.
struct InvokedTest {
  std::string_view name;            // the name asked for
  const TestEntry* test = nullptr;  // nothing when no test has that name
  bool failed = true;
  std::optional<BenchFigure> bench;  // a measured benchmark's figure
};

// When the environment names one test (`__TEST_INVOKE=NAME`), runs that test in the
// foreground, its output and failure reports on standard output and error; with
// `__TEST_BENCH_BENCHMARKS` a benchmark is measured. Nothing otherwise.
std::optional<InvokedTest> run_invoked_test(const RunSettings& settings, const TestCatalog& entries,
                                            const Environment& environment);
