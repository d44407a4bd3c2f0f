#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/io_error.h"
#include "common/planned_test.h"
#include "common/test_result.h"
#include "exec/crash_output.h"
#include "exec/process_reaper.h"
#include "exec/run_test.h"

// What the main thread is told while tests run. Everything a listener returns is the
// report's: the first error stops the run.
class ExecutionListener {
 public:
  virtual ~ExecutionListener() = default;
  virtual IoResult<> test_started(const PlannedTest& test) = 0;
  virtual IoResult<> test_timed_out(const PlannedTest& test) = 0;
  virtual IoResult<> test_finished(const PlannedTest& test, TestResult result) = 0;
};

struct ExecutionOptions {
  std::size_t threads = 1;
  bool fail_fast = false;  // start no test after one has failed
  TestRunOptions test;
  // A test still running after this long is reported once and goes on.
  std::uint64_t running_long_nanoseconds = 60'000'000'000;
};

// Runs `tests` in their order on worker threads (one for a serial run) while the
// calling thread hands their events to `listener`: a test's start, a notice when it
// runs long, its result. Only the calling thread calls the listener. After the first
// listener error, or a failure under fail_fast, no further test starts; the tests
// already running finish before this returns, so no worker outlives it.
IoResult<> execute_tests(std::span<const PlannedTest> tests, const ExecutionOptions& options,
                         ExecutionListener& listener);

// For the length of a run in this process, the fixtures its tests share included: the
// processes tests start are reaped, a signal on a test's fault first writes the report
// held so far, and under capture what tests write around it is kept off the report's
// lines.
class InProcessRunScope {
 public:
  explicit InProcessRunScope(bool capture);

 private:
  ReaperScope processes_;
  CrashOutputScope crashes_;
};
