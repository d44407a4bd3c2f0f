#include "entry/run_registry.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "common/elapsed.h"
#include "common/fatal.h"
#include "common/output.h"
#include "entry/premature_exit_file.h"
#include "entry/shard_status_file.h"
#include "exec/capture_hooks.h"
#include "exec/executor.h"
#include "exec/process_executor.h"
#include "exec/crash_output.h"
#include "exec/process_reaper.h"
#include "exec/shared_fixtures.h"
#include "exec/stray_output.h"
#include "report/human_report.h"
#include "report/make_writer.h"
#include "report/run_summary.h"
#include "report/xml_output_file.h"
#include "entry/run_plan.h"
#include "settings/run_environment.h"
#include "settings/thread_count.h"
#include "term/report_sink.h"

namespace {

std::uint64_t wall_clock_seed() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < 0) fatal("Failed to get system time: the clock is set before the Unix epoch");
  // Reduced modulo 2^64 by unsigned arithmetic.
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

// The entry as the writers show it: they take `benchmark` for "reported as a benchmark"
// and `ignored` for "left out by its mark".
TestEntry as_reported(const TestEntry& entry, bool benchmarks_apart, bool marks_honoured) {
  TestEntry shown = entry;
  shown.benchmark = entry.benchmark && benchmarks_apart;
  shown.ignored = entry.ignored && marks_honoured;
  return shown;
}

// Hands each event to the writer and the log file, and counts results into the summary.
class RunReport final : public ExecutionListener {
 public:
  RunReport(ReportWriter& writer, Output* log, RunSummary& summary, const RunPlan& plan, bool marks_honoured)
      : writer_(writer), log_(log), summary_(summary), plan_(plan) {
    shown_.reserve(plan.tests.size());
    for (const PlannedTest& test : plan.tests) {
      shown_.push_back(as_reported(*test.entry, plan.benchmarks_apart, marks_honoured));
    }
  }

  IoResult<> test_started(const PlannedTest& test) override { return writer_.test_started(shown(test)); }

  IoResult<> test_timed_out(const PlannedTest& test) override { return writer_.test_timed_out(shown(test)); }

  IoResult<> test_finished(const PlannedTest& test, TestResult result) override {
    result.test = &shown(test);
    if (auto written = writer_.test_result(result); !written) return written;
    if (log_ != nullptr) {
      if (auto logged = log_->write(log_line(result) + "\n"); !logged) return logged;
    }
    summary_.record(std::move(result));
    return {};
  }

 private:
  const TestEntry& shown(const PlannedTest& test) const {
    return shown_[static_cast<std::size_t>(&test - plan_.tests.data())];
  }

  ReportWriter& writer_;
  Output* log_;
  RunSummary& summary_;
  const RunPlan& plan_;
  std::vector<TestEntry> shown_;
};

}  // namespace

IoResult<bool> run_registry(const RunSettings& settings, const RunEnvironment& values, TestRegistry entries,
                            const Environment& environment) {
  const RunPlan plan = plan_run(settings, entries, values,
                                PlanProbes{.processes_available = processes_available(),
                                           .processors = &available_processors,
                                           .wall_clock_seed = &wall_clock_seed});
  std::vector<const TestEntry*> shown(plan.tests.size());
  std::transform(plan.tests.begin(), plan.tests.end(), shown.begin(), [](const PlannedTest& t) { return t.entry; });

  ReportSink sink = open_report_sink(environment);
  const bool tests_to_run = !plan.tests.empty();
  RunWriterInputs inputs;
  inputs.name_width = name_width(shown);
  inputs.multithreaded = plan.threads >= 2;
  inputs.color_enabled = decide_color(settings.color_mode, settings.no_capture, &stdout_is_terminal);
  inputs.interactive = tests_to_run && stdout_is_terminal();
  std::unique_ptr<ReportWriter> writer = make_run_writer(settings, std::move(sink), inputs);
  if (auto added = add_xml_output_file(writer, environment); !added) return io_failure(added.error());
  if (auto touched = touch_shard_status_file(values.shard_status_file); !touched) return io_failure(touched.error());
  IoResult<PrematureExitFile> under_way = PrematureExitFile::create(values.premature_exit_file);
  if (!under_way) return io_failure(under_way.error());

  std::unique_ptr<Output> log;
  if (settings.log_file) {
    auto created = FileOutput::create(*settings.log_file);
    if (!created) return io_failure(created.error());
    log = std::move(*created);
  }

  RunSummary summary;
  summary.show_output = settings.show_output;
  const std::uint64_t start = monotonic_nanoseconds();
  summary.filtered_out = plan.filtered_out;
  summary.total = plan.tests.size();
  if (auto begun = writer->begin_run(summary.total, plan.seed); !begun) return io_failure(begun.error());

  ExecutionOptions options;
  options.threads = plan.threads;
  options.fail_fast = settings.fail_fast;
  options.test.capture = !settings.no_capture;
  options.test.thresholds = plan.thresholds;
  options.test.keep_passing_output = settings.show_output;

  RunReport report(*writer, log.get(), summary, plan, settings.ignored_mode == IgnoredMode::Normal);
  const bool in_processes = plan.in_processes;
  const auto execute = [&](std::span<const PlannedTest> tests) {
    return in_processes ? execute_in_processes(tests, options, report) : execute_tests(tests, options, report);
  };
  {
    std::optional<ReaperScope> processes;
    std::optional<CrashOutputScope> crashes;
    if (!in_processes && tests_to_run) {
      processes.emplace();
      crashes.emplace();
      // What tests write around their capture must not break the report's lines.
      if (options.test.capture) divert_stray_output();
    }
    const RunCaptureScope capture(options.test.capture && !in_processes);
    if (auto ran = execute(plan.side_by_side()); !ran) return io_failure(ran.error());
    options.threads = 1;
    if (!(settings.fail_fast && summary.failed != 0)) {
      if (auto ran = execute(plan.measured()); !ran) return io_failure(ran.error());
    }
    // Fixtures shared by the tests that ran in this process end with its run.
    end_shared_fixtures();
  }

  summary.exec_time = elapsed_since(start);
  if (!settings.fail_fast &&
      summary.passed + summary.failed + summary.ignored + summary.measured != summary.total) {
    fatal("assertion failed: passed + failed + ignored + measured == total");
  }
  IoResult<bool> ended = writer->end_run(summary);
  pass_on_stray_output();
  return ended;
}
