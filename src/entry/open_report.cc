/*
 * Assembles what a run or a listing writes to and, for a run, passes each event on.
 * open_run_report opens the outputs and hands them to a RunReport, which takes begin, then the
 * tests' events, then end. Each finished test goes to the observer, the writer, the log and the
 * summary in turn, and a failed write stops that chain. The observer and the count of ended
 * reports belong to the process, not to one report.
 */
#include "entry/open_report.h"

#include <unistd.h>

#include <algorithm>

#include "common/fatal.h"
#include "entry/shard_status_file.h"
#include "entry/writer_options.h"
#include "report/human_report.h"
#include "report/make_writer.h"
#include "report/xml_output_file.h"
#include "term/report_sink.h"

namespace {

ResultObserver result_observer = nullptr;
std::size_t ended_reports = 0;

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

// Without a log file the result is a success holding a null pointer, so callers test the pointer
// as well as the result.
IoResult<std::unique_ptr<Output>> open_log(const RunSettings& settings) {
  if (!settings.log_file) return nullptr;
  auto created = FileOutput::create(*settings.log_file);
  if (!created) return io_failure(created.error());
  return std::move(*created);
}

std::unique_ptr<ReportWriter> run_writer(const RunSettings& settings, const RunPlan& plan,
                                         const Environment& environment) {
  // The name column is sized from the planned tests alone; entries filtered out don't widen it.
  std::vector<const TestEntry*> shown(plan.tests.size());
  std::transform(plan.tests.begin(), plan.tests.end(), shown.begin(), [](const PlannedTest& t) { return t.entry; });
  const bool tests_to_run = !plan.tests.empty();
  RunWriterInputs inputs;
  inputs.name_width = name_width(shown);
  inputs.multithreaded = plan.threads >= 2;
  inputs.color_enabled = decide_color(settings.color_mode, settings.no_capture, &stdout_is_terminal);
  // A run with no tests is not interactive, even on a terminal.
  inputs.interactive = tests_to_run && stdout_is_terminal();
  // The terminal's description serves colour alone: read it only when colour is on.
  std::optional<TerminalEntry> terminal;
  if (inputs.color_enabled) terminal = describe_terminal(environment);
  return make_run_writer(writer_options(settings, inputs), stdout_report_sink(std::move(terminal)));
}

}  // namespace

// The plan is kept by reference and must outlive the report, as begin still reads its seed.
RunReport::RunReport(const RunPlan& plan, std::unique_ptr<ReportWriter> writer,
                     std::unique_ptr<Output> log, PrematureExitFile under_way, bool show_output)
    : plan_(plan), writer_(std::move(writer)), log_(std::move(log)), under_way_(std::move(under_way)) {
  summary_.show_output = show_output;
  summary_.filtered_out = plan.filtered_out;
  summary_.total = plan.tests.size();
}

IoResult<> RunReport::begin() { return writer_->begin_run(summary_.total, plan_.seed); }

IoResult<> RunReport::test_started(const PlannedTest& test) { return writer_->test_started(*test.entry); }

IoResult<> RunReport::test_timed_out(const PlannedTest& test) { return writer_->test_timed_out(*test.entry); }

IoResult<> RunReport::test_finished(const PlannedTest& test, TestResult result) {
  // Set first, because the observer, the writer and the log line all receive this result.
  result.test = test.entry;
  // Called before anything is written, so the observer has the result even when the write after it
  // fails.
  if (result_observer != nullptr) result_observer(test, result);
  if (auto written = writer_->test_result(result); !written) return written;
  if (log_ != nullptr) {
    if (auto logged = log_->write(log_line(result) + "\n"); !logged) return logged;
  }
  // Last, since it gives the result away; a test whose report could not be written is therefore
  // not counted.
  summary_.record(std::move(result));
  return {};
}

IoResult<bool> RunReport::end(Elapsed exec_time, bool fail_fast) {
  summary_.exec_time = exec_time;
  // Each planned test must have been counted once: of 5 tests, 3 passed, 1 failed and 1 ignored
  // add up. With fail_fast a run may stop early and leave tests uncounted, so the sum is not
  // checked.
  if (!fail_fast && summary_.passed + summary_.failed + summary_.ignored + summary_.measured != summary_.total) {
    fatal("assertion failed: passed + failed + ignored + measured == total");
  }
  IoResult<bool> ended = writer_->end_run(summary_);
  // Counts reports written to their end, whatever the verdict: a run with failed tests counts, one
  // whose end_run hit an I/O error does not.
  if (ended) ++ended_reports;
  return ended;
}

void observe_results(ResultObserver observer) { result_observer = observer; }

std::size_t reports_ended() { return ended_reports; }

IoResult<std::unique_ptr<RunReport>> open_run_report(const RunSettings& settings, const RunPlan& plan,
                                                     const RunEnvironment& values,
                                                     const Environment& environment) {
  std::unique_ptr<ReportWriter> writer = run_writer(settings, plan, environment);
  if (auto added = add_xml_output_file(writer, values.xml_output_file); !added) return io_failure(added.error());
  if (auto touched = touch_shard_status_file(values.shard_status_file); !touched) return io_failure(touched.error());
  // From here the file is owned by this local: if the log cannot be opened, returning destroys it
  // and removes the file.
  IoResult<PrematureExitFile> under_way = PrematureExitFile::create(values.premature_exit_file);
  if (!under_way) return io_failure(under_way.error());
  IoResult<std::unique_ptr<Output>> log = open_log(settings);
  if (!log) return io_failure(log.error());
  return std::make_unique<RunReport>(plan, std::move(writer),
                                     std::move(*log), std::move(*under_way), settings.show_output);
}

IoResult<ListingReport> open_listing_report(const RunSettings& settings) {
  ListingReport report;
  // No terminal description is passed, which is what makes the sink plain.
  report.writer = make_listing_writer(writer_options(settings), stdout_report_sink(std::nullopt));
  IoResult<std::unique_ptr<Output>> log = open_log(settings);
  if (!log) return io_failure(log.error());
  report.log = std::move(*log);
  return report;
}
