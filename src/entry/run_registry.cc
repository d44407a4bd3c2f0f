/*
 * Carries out one run from plan to verdict. run_registry makes the plan, opens the report, and has
 * execute_plan drive the tests, with the report as the executors' listener. An I/O failure at any
 * stage returns at once and skips the stages after it, while a failed test is no error: it shows
 * only in the boolean that end returns.
 */
#include "entry/run_registry.h"

#include <time.h>

#include <memory>
#include <optional>

#include "common/elapsed.h"
#include "common/fatal.h"
#include "entry/open_report.h"
#include "entry/run_plan.h"
#include "exec/capture_hooks.h"
#include "exec/executor.h"
#include "exec/process_executor.h"
#include "exec/flush_streams.h"
#include "exec/shared_fixtures.h"
#include "exec/stray_output.h"
#include "settings/thread_count.h"

namespace {

// Nanoseconds since the epoch: 2 s and 5 ns give 2,000,000,005. A time before the epoch is fatal.
std::uint64_t wall_clock_seed() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < 0) fatal("Failed to get system time: the clock is set before the Unix epoch");
  // Reduced modulo 2^64 by unsigned arithmetic.
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

ExecutionOptions execution_options(const RunSettings& settings, const RunPlan& plan) {
  ExecutionOptions options;
  options.threads = plan.threads;
  options.fail_fast = settings.fail_fast;
  options.test.capture = !settings.no_capture;
  options.test.thresholds = plan.thresholds;
  options.test.keep_passing_output = settings.show_output;
  return options;
}

// The tests side by side, then the benchmarks one at a time, unless a failure ended the
// run first; then the fixtures the tests in this process shared.
IoResult<> execute_plan(const RunPlan& plan, ExecutionOptions options, RunReport& report) {
  // Captures the options by reference, so the change to one thread below applies to the second
  // call.
  const auto execute = [&](std::span<const PlannedTest> tests) {
    return plan.in_processes ? execute_in_processes(tests, options, report) : execute_tests(tests, options, report);
  };
  // Declared at function level so that the scope, when entered, lasts through both batches and the
  // end of the shared fixtures; a run in worker processes or without tests never enters it.
  std::optional<InProcessRunScope> in_process;
  if (!plan.in_processes && !plan.tests.empty()) in_process.emplace(options.test.capture);
  const RunCaptureScope capture(options.test.capture && !plan.in_processes);
  if (auto ran = execute(plan.side_by_side()); !ran) return ran;
  options.threads = 1;
  // Without fail_fast the benchmarks run even after failed tests.
  if (!(options.fail_fast && report.any_failed())) {
    if (auto ran = execute(plan.measured()); !ran) return ran;
  }
  end_shared_fixtures();
  return {};
}

}  // namespace

IoResult<bool> run_registry(const RunSettings& settings, const RunEnvironment& values,
                            const Environment& environment, const TestCatalog& entries) {
  // The report refers to this plan, so the plan is declared first and destroyed last.
  const RunPlan plan = plan_run(settings, entries, values,
                                PlanProbes{.processes_available = processes_available(),
                                           .processors = &available_processors,
                                           .wall_clock_seed = &wall_clock_seed});
  IoResult<std::unique_ptr<RunReport>> report = open_run_report(settings, plan, values, environment);
  if (!report) return io_failure(report.error());
  // Taken once the report is open, so planning and opening files are not part of the reported
  // time.
  const std::uint64_t start = monotonic_nanoseconds();
  // What the program wrote before the run, unsynchronised C++ streams included, comes
  // before the report.
  flush_standard_streams();
  if (auto begun = (*report)->begin(); !begun) return io_failure(begun.error());
  if (auto ran = execute_plan(plan, execution_options(settings, plan), **report); !ran) return io_failure(ran.error());
  IoResult<bool> ended = (*report)->end(elapsed_since(start), settings.fail_fast);
  // Comes after end so that this output follows the report, and runs even when end failed.
  pass_on_stray_output();
  return ended;
}
