#pragma once

#include <sys/types.h>

#include <atomic>
#include <optional>
#include <string>

#include "common/planned_test.h"
#include "common/test_entry.h"
#include "common/test_result.h"
#include "exec/test_context.h"
#include "settings/run_settings.h"

// How tests run, as far as one test is concerned.
struct TestRunOptions {
  bool capture = true;
  // Passing tests' output is kept only when it is to be shown, so that it is dropped on
  // the thread that ran the test rather than piling up on the way to the report.
  bool keep_passing_output = false;
  std::optional<TimeThresholds> thresholds;
  // Attempts a test marked for retries has made already, in processes that it ended.
  std::uint32_t attempts_made = 0;
  std::string last_failure;  // why the last of them failed
  // Where each attempt is counted as it starts, for a parent that outlives a crash.
  std::atomic<std::uint32_t>* attempt_counter = nullptr;
  // What a worker writes before each failure report when not capturing here.
  ReportLineStart report_line_start;
};

// The thresholds that apply to `kind`.
ThresholdPair thresholds_for(const TimeThresholds& thresholds, TestKind kind);

// Runs `test` on the calling thread as planned and says how it ended: its output, its
// failures, an escaping exception, its should_panic mark and its time. Ignored tests do
// not run.
[[nodiscard]] TestResult run_test_in_place(const PlannedTest& test, const TestRunOptions& options);
// The same, where a thread of the test that cannot return (one that called exit) may
// end it early through `end_early`: then the result is `end_early`'s to report, and this
// gives none. `run_process` is the process of the run, where `end_early` applies.
[[nodiscard]] std::optional<TestResult> run_test_in_place(const PlannedTest& test, const TestRunOptions& options,
                                                          TestContext::EndEarly end_early, pid_t run_process);
// As its marks alone decide: ignored when marked, a benchmark measured, a death test
// ignored (this process is not its own).
[[nodiscard]] TestResult run_test_in_place(const TestEntry& test, const TestRunOptions& options);

// The name of the exception being handled, demangled: "std::runtime_error".
std::string current_exception_type();

// How a death test's process must end, as its marks say: "exits_with(3)".
std::string expected_death(const TestEntry& test);

// Thrown by a failed requirement to end its test; the failure is already recorded.
struct TestAborted {};
