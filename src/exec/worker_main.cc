#include "exec/worker_main.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/exit_status.h"
#include "common/standard_output.h"
#include "exec/capture_hooks.h"
#include "exec/flush_streams.h"
#include "exec/shared_fixtures.h"
#include "exec/worker_baseline.h"

namespace {

TestRunOptions run_options(const RunSettings& settings) {
  TestRunOptions options;
  options.thresholds = settings.time_thresholds;
  return options;
}

}  // namespace

int run_worker(const WorkerSetup& setup) {
  SharedPlan& plan = *setup.plan;
  WorkerSlot& slot = plan.slots()[setup.slot];
  const Marker marker(plan.marker);
  // std::terminate names the test that caused it with the handler the run set before the
  // fork: setting it again would copy a page of the C++ library's for nothing.
  // Lines reach the pipe in the order they were written, on both streams.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  WorkerBaseline baseline(*setup.start, setup.capturing ? setup.separators : -1, setup.null_input);
  // The retried test first, with the attempts its earlier processes made.
  TestRunOptions options = setup.options;
  options.attempt_counter = &slot.attempts;
  const std::string line_start = setup.capturing ? encode_line_start(marker) : std::string();
  options.report_line_start = {line_start, setup.separators};
  std::optional<TestRunOptions> retry_options;
  if (setup.retry) {
    retry_options = options;
    retry_options->attempts_made = setup.retry->attempts_made;
    retry_options->last_failure = setup.retry->last_failure;
  }
  for (bool retry = setup.retry.has_value();; retry = false) {
    if (plan.stop.load() != 0) break;
    const std::uint64_t position = retry ? setup.retry->position : plan.next.fetch_add(1);
    if (position >= setup.tests.size()) break;
    slot.started.store(monotonic_nanoseconds());
    slot.position_plus_one.store(position + 1);
    if (setup.announce_starts && !write_all(setup.records, encode_start(marker, position))) {
      return exit_code(ExitStatus::Failure);
    }

    const TestResult result = run_test_in_place(setup.tests[position], retry ? *retry_options : options);
    if (setup.fail_fast && result.failed()) plan.stop.store(1);
    // What the test left in the streams' buffers is its output, before the separator.
    flush_standard_streams();
    const std::optional<std::string> carried = encode_result_separator(marker, position, result);
    if ((!carried && !write_all(setup.records, encode_record(marker, position, result))) ||
        !write_all(setup.separators, carried ? *carried : encode_separator(marker, position))) {
      return exit_code(ExitStatus::Failure);
    }
    slot.position_plus_one.store(0);
    baseline.restore();
  }
  end_shared_fixtures();
  flush_standard_streams();
  return exit_code(ExitStatus::Success);
}

std::optional<InvokedTest> run_invoked_test(const RunSettings& settings, const TestCatalog& entries,
                                            const Environment& environment) {
  const std::optional<std::string_view> name = environment.raw(kInvokeVariable);
  if (!name) return std::nullopt;
  InvokedTest invoked;
  invoked.name = *name;
  const RunCaptureScope terminate_report(false);
  const std::vector<const TestEntry*> found =
      entries.select([&](const TestEntry& entry) { return entry.name == *name; });
  if (found.empty()) return invoked;
  // Asked for by name, it runs even when marked ignored; its process is its own.
  const ActionRules rules{.honour_ignore_marks = false,
                          .run_tests = settings.run_tests,
                          .measure_benchmarks = environment.raw(kBenchVariable).has_value(),
                          .own_process = true};
  const TestEntry& test = *found.front();
  TestRunOptions options = run_options(settings);
  options.capture = false;
  const TestResult result = run_test_in_place(plan_test(test, rules), options);
  end_shared_fixtures();
  invoked.test = found.front();
  invoked.failed = result.failed();
  invoked.bench = result.bench;
  return invoked;
}
