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
#include "entry/writer_options.h"
#include "exec/capture_hooks.h"
#include "exec/executor.h"
#include "exec/process_executor.h"
#include "exec/crash_output.h"
#include "exec/process_reaper.h"
#include "exec/seeded_order.h"
#include "exec/shared_fixtures.h"
#include "exec/stray_output.h"
#include "report/human_report.h"
#include "report/make_writer.h"
#include "report/run_summary.h"
#include "report/xml_output_file.h"
#include "settings/shard.h"
#include "settings/bridge_filter.h"
#include "settings/tag_selection.h"
#include "settings/test_selection.h"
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

std::uint64_t thread_count(const RunSettings& settings, const Environment& environment,
                           bool tests_to_run) {
  return settings.thread_count ? *settings.thread_count
                               : default_thread_count(environment, tests_to_run);
}

// Hands each event to the writer and the log file, and counts results into the summary.
class RunReport final : public ExecutionListener {
 public:
  RunReport(ReportWriter& writer, Output* log, RunSummary& summary)
      : writer_(writer), log_(log), summary_(summary) {}

  IoResult<> test_started(const TestEntry& test) override { return writer_.test_started(test); }

  IoResult<> test_timed_out(const TestEntry& test) override { return writer_.test_timed_out(test); }

  IoResult<> test_finished(TestResult result) override {
    if (auto written = writer_.test_result(result); !written) return written;
    if (log_ != nullptr) {
      if (auto logged = log_->write(log_line(result) + "\n"); !logged) return logged;
    }
    summary_.record(std::move(result));
    return {};
  }

 private:
  ReportWriter& writer_;
  Output* log_;
  RunSummary& summary_;
};

}  // namespace

IoResult<bool> run_registry(const RunSettings& settings, TestRegistry entries,
                            const Environment& environment) {
  // Selecting is pure; done first, the names it keeps set the width of result lines.
  std::vector<TestEntry> selected = select_tests(settings, entries);
  if (const std::optional<TagExpression> tags = env_tags(environment)) keep_tagged(selected, *tags);
  if (const std::optional<std::string_view> filter = env_bridge_filter(environment)) {
    keep_bridge_filtered(selected, *filter);
  }
  // Tests of other shards count as filtered out.
  if (const std::optional<Shard> shard = env_shard(environment)) keep_shard(selected, *shard);
  if (!settings.run_benchmarks) benchmarks_as_tests(selected);
  std::vector<const TestEntry*> shown(selected.size());
  std::transform(selected.begin(), selected.end(), shown.begin(), [](const TestEntry& e) { return &e; });

  ReportSink sink = open_report_sink(environment);
  const bool tests_to_run = !selected.empty();
  RunWriterInputs inputs;
  inputs.name_width = name_width(shown);
  inputs.multithreaded = thread_count(settings, environment, tests_to_run) >= 2;
  inputs.color_enabled = decide_color(settings.color_mode, settings.no_capture, &stdout_is_terminal);
  inputs.interactive = tests_to_run && stdout_is_terminal();
  std::unique_ptr<ReportWriter> writer = make_run_writer(writer_options(settings, inputs), std::move(sink));
  if (auto added = add_xml_output_file(writer, xml_output_path(environment)); !added) return io_failure(added.error());
  if (auto touched = touch_shard_status_file(environment); !touched) return io_failure(touched.error());
  IoResult<PrematureExitFile> under_way = PrematureExitFile::create(environment);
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
  summary.filtered_out = entries.size() - selected.size();

  std::optional<std::uint64_t> seed = settings.shuffle_seed;
  if (!seed && settings.shuffle) seed = wall_clock_seed();

  summary.total = selected.size();
  if (auto begun = writer->begin_run(summary.total, seed); !begun) return io_failure(begun.error());

  ExecutionOptions options;
  options.threads = thread_count(settings, environment, tests_to_run);
  options.fail_fast = settings.fail_fast;
  options.test.capture = !settings.no_capture;
  options.test.run_tests = settings.run_tests;
  options.test.thresholds = settings.time_thresholds;
  options.test.keep_passing_output = settings.show_output;
  if (seed) shuffle_tests(selected, *seed);
  // Benchmarks run after the tests, one at a time, so nothing disturbs their timing.
  const auto benchmarks = std::stable_partition(selected.begin(), selected.end(),
                                                [](const TestEntry& test) { return !test.benchmark; });
  const std::size_t test_count = static_cast<std::size_t>(benchmarks - selected.begin());

  RunReport report(*writer, log.get(), summary);
  // Tests run in worker processes of this program, so one that crashes fails alone,
  // unless asked to run in this process.
  const bool in_processes = !settings.force_in_process && processes_available();
  options.test.own_process = in_processes;
  const auto execute = [&](std::span<const TestEntry> tests) {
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
    const std::span<const TestEntry> all(selected);
    if (auto ran = execute(all.first(test_count)); !ran) return io_failure(ran.error());
    options.threads = 1;
    if (!(settings.fail_fast && summary.failed != 0)) {
      if (auto ran = execute(all.subspan(test_count)); !ran) return io_failure(ran.error());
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
