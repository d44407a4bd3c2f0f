#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "common/environment.h"
#include "common/io_error.h"
#include "common/output.h"
#include "entry/premature_exit_file.h"
#include "entry/run_plan.h"
#include "exec/executor.h"
#include "report/report_writer.h"
#include "report/run_summary.h"
#include "settings/run_environment.h"
#include "settings/run_settings.h"

// Everything a run reports to, as one listener: the chosen writer on its sink (with the
// XML copy when asked for), the log file and the summary the results are counted into.
// It also keeps the build system's premature-exit file for the run's length.
class RunReport final : public ExecutionListener {
 public:
  RunReport(const RunPlan& plan, std::unique_ptr<ReportWriter> writer,
            std::unique_ptr<Output> log, PrematureExitFile under_way, bool show_output);

  IoResult<> begin();
  IoResult<> test_started(const PlannedTest& test) override;
  IoResult<> test_timed_out(const PlannedTest& test) override;
  IoResult<> test_finished(const PlannedTest& test, TestResult result) override;
  // True when no test failed.
  IoResult<bool> end(Elapsed exec_time, bool fail_fast);

  bool any_failed() const { return summary_.failed != 0; }

 private:
  const RunPlan& plan_;
  std::unique_ptr<ReportWriter> writer_;
  std::unique_ptr<Output> log_;
  PrematureExitFile under_way_;
  RunSummary summary_;
};

// Shown every result the report takes, as it takes it, in the process that reports: how
// a compatibility layer keeps a run's results for the program that started the run.
using ResultObserver = void (*)(const PlannedTest& test, const TestResult& result);
void observe_results(ResultObserver observer);

// How many runs of this process have written their report to its end: a run that did
// not was stopped by its command line, an I/O error or an interrupt, and its status
// says no more about its tests.
std::size_t reports_ended();

// Opens, in this order, the writer on standard output (coloured for the terminal that
// `environment` names), the XML output file, the shard status file, the premature-exit
// file and the log file; the first that fails ends the run.
IoResult<std::unique_ptr<RunReport>> open_run_report(const RunSettings& settings, const RunPlan& plan,
                                                     const RunEnvironment& values,
                                                     const Environment& environment);

// A listing's writer on its sink, and the log file.
struct ListingReport {
  std::unique_ptr<ListingWriter> writer;
  std::unique_ptr<Output> log;
};

// A listing is never coloured, so its sink is the plain one whatever the terminal.
IoResult<ListingReport> open_listing_report(const RunSettings& settings);

