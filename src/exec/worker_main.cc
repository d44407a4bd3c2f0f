#include "exec/worker_main.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/standard_output.h"
#include "exec/capture_hooks.h"
#include "exec/run_test.h"
#include "exec/worker_protocol.h"
#include "report/human_report.h"

namespace {

struct WorkerChannel {
  int plan_fd = -1;
  int record_fd = -1;
  std::uint32_t slot = 0;
  pid_t parent = 0;
};

// "PLAN_FD:RECORD_FD:SLOT:PARENT_PID"
std::optional<WorkerChannel> parse_channel(std::string_view text) {
  WorkerChannel channel;
  long values[4];
  for (long& value : values) {
    const std::size_t end = text.find(':');
    const std::string part(text.substr(0, end));
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    value = std::stol(part);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  channel.plan_fd = static_cast<int>(values[0]);
  channel.record_fd = static_cast<int>(values[1]);
  channel.slot = static_cast<std::uint32_t>(values[2]);
  channel.parent = static_cast<pid_t>(values[3]);
  return channel;
}

TestRunOptions run_options(const RunSettings& settings) {
  TestRunOptions options;
  options.capture = false;  // the descriptors are the capture
  options.run_tests = settings.run_tests;
  options.thresholds = settings.time_thresholds;
  return options;
}

int run_worker(const WorkerChannel& channel, const RunSettings& settings, TestRegistry entries) {
  // A worker must not outlive the run that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != channel.parent) return 101;

  const off_t size = ::lseek(channel.plan_fd, 0, SEEK_END);
  void* mapped = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED,
                        channel.plan_fd, 0);
  if (mapped == MAP_FAILED) return 101;
  ::close(channel.plan_fd);
  auto* plan = static_cast<SharedPlan*>(mapped);
  if (plan->magic != SharedPlan::kMagic || channel.slot >= plan->worker_count) return 101;
  WorkerSlot& slot = plan->slots()[channel.slot];

  // Records go through a descriptor of the worker's own, whatever a test does to 1 and 2.
  const int records = ::fcntl(channel.record_fd, F_DUPFD_CLOEXEC, 10);
  const bool capturing = channel.record_fd == STDOUT_FILENO;
  // Lines reach the pipe in the order they were written, on both streams.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  sigset_t nothing;
  sigemptyset(&nothing);

  const TestRunOptions options = run_options(settings);
  const std::span<const unsigned char, 16> marker(plan->marker);
  for (;;) {
    if (plan->stop.load() != 0) break;
    const std::uint64_t position = plan->next.fetch_add(1);
    if (position >= plan->test_count) break;
    const PlannedTest& planned = plan->tests()[position];
    if (planned.registry_index >= entries.size()) return 101;
    TestEntry test = entries[planned.registry_index];
    test.ignored = planned.ignored != 0;
    test.benchmark = planned.benchmark != 0;
    slot.started.store(monotonic_nanoseconds());
    slot.position_plus_one.store(position + 1);

    const TestResult result = run_test_in_place(test, options);
    if (settings.fail_fast && result.failed()) plan->stop.store(1);
    std::fflush(stdout);
    std::fflush(stderr);
    if (!write_all(records, encode_record(marker, position, result))) return 101;
    slot.position_plus_one.store(0);

    // The next test starts from the same state, whatever this one changed.
    if (capturing) {
      ::dup2(records, STDOUT_FILENO);
      ::dup2(records, STDERR_FILENO);
    }
    ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
  }
  return 0;
}

int run_one(std::string_view name, bool measure, const RunSettings& settings, TestRegistry entries) {
  const auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                      [](const TestEntry& entry, std::string_view n) { return entry.name < n; });
  if (found == entries.end() || found->name != name) {
    stderr_write("no test is named " + printable(name) + "\n");
    return 101;
  }
  TestEntry test = *found;
  test.ignored = false;
  test.benchmark = test.benchmark && measure;
  const TestResult result = run_test_in_place(test, run_options(settings));
  if (result.bench) stderr_write(shown_name(test) + " ..." + bench_figure_text(*result.bench) + "\n");
  return result.failed() ? 101 : 0;
}

}  // namespace

std::optional<int> run_as_child(const RunSettings& settings, TestRegistry entries,
                                const Environment& environment) {
  const bool worker = environment.raw(kWorkerVariable).has_value();
  if (!worker && !environment.raw(kInvokeVariable)) return std::nullopt;
  // std::terminate names the test that caused it.
  const RunCaptureScope terminate_report(false);
  if (worker) {
    const std::optional<WorkerChannel> channel = parse_channel(*environment.raw(kWorkerVariable));
    if (!channel) return 101;
    const int status = run_worker(*channel, settings, entries);
    std::fflush(stdout);
    std::fflush(stderr);
    // Static destructors of the program are no business of a worker: a failure in one
    // would look like a test's.
    ::_exit(status);
  }
  return run_one(*environment.raw(kInvokeVariable), environment.raw(kBenchVariable).has_value(), settings,
                 entries);
}
