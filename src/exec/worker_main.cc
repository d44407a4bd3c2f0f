#include "exec/worker_main.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/standard_output.h"
#include "exec/capture_hooks.h"
#include "exec/worker_state.h"
#include "report/human_report.h"

namespace {

TestRunOptions run_options(const RunSettings& settings) {
  TestRunOptions options;
  options.run_tests = settings.run_tests;
  options.thresholds = settings.time_thresholds;
  return options;
}

}  // namespace

int run_worker(const WorkerSetup& setup) {
  SharedPlan& plan = *setup.plan;
  WorkerSlot& slot = plan.slots()[setup.slot];
  const std::span<const unsigned char, 16> marker(plan.marker);
  // std::terminate names the test that caused it.
  const RunCaptureScope terminate_report(false);
  // Lines reach the pipe in the order they were written, on both streams.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  // What every test starts with, to put back after a test that changed it.
  struct sigaction dispositions[NSIG];
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, nullptr, &dispositions[number]);
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  (void)take_descriptors_changed();
  (void)take_signals_changed();
  for (;;) {
    if (plan.stop.load() != 0) break;
    const std::uint64_t position = plan.next.fetch_add(1);
    if (position >= setup.tests.size()) break;
    slot.started.store(monotonic_nanoseconds());
    slot.position_plus_one.store(position + 1);

    const TestResult result = run_test_in_place(setup.tests[position], setup.options);
    if (setup.fail_fast && result.failed()) plan.stop.store(1);
    std::fflush(stdout);
    std::fflush(stderr);
    if (!write_all(setup.records, encode_record(marker, position, result))) return 101;
    slot.position_plus_one.store(0);

    if (take_descriptors_changed()) {
      ::dup2(null_fd, STDIN_FILENO);
      if (setup.capturing) {
        ::dup2(setup.records, STDOUT_FILENO);
        ::dup2(setup.records, STDERR_FILENO);
      }
      (void)take_descriptors_changed();
    }
    if (take_signals_changed()) {
      for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP) ::sigaction(number, &dispositions[number], nullptr);
      }
      sigset_t nothing;
      sigemptyset(&nothing);
      ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
      (void)take_signals_changed();
    }
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return 0;
}

std::optional<int> run_invoked_test(const RunSettings& settings, TestRegistry entries,
                                    const Environment& environment) {
  const std::optional<std::string_view> name = environment.raw(kInvokeVariable);
  if (!name) return std::nullopt;
  const RunCaptureScope terminate_report(false);
  const auto found = std::lower_bound(entries.begin(), entries.end(), *name,
                                      [](const TestEntry& entry, std::string_view n) { return entry.name < n; });
  if (found == entries.end() || found->name != *name) {
    stderr_write("no test is named " + printable(*name) + "\n");
    return 101;
  }
  TestEntry test = *found;
  test.ignored = false;
  test.benchmark = test.benchmark && environment.raw(kBenchVariable).has_value();
  TestRunOptions options = run_options(settings);
  options.capture = false;
  const TestResult result = run_test_in_place(test, options);
  if (result.bench) stderr_write(shown_name(test) + " ..." + bench_figure_text(*result.bench) + "\n");
  return result.failed() ? 101 : 0;
}
