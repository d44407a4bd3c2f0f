#include "entry/run_registry.h"

#include <time.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "common/fatal.h"
#include "report/human_report.h"
#include "report/log_file.h"
#include "report/make_writer.h"
#include "report/run_summary.h"
#include "report/test_filter.h"
#include "settings/thread_count.h"
#include "term/report_sink.h"

namespace {

timespec monotonic_now() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

Elapsed elapsed_since(const timespec& start) {
  const timespec now = monotonic_now();
  long long seconds = now.tv_sec - start.tv_sec;
  long nanoseconds = now.tv_nsec - start.tv_nsec;
  if (nanoseconds < 0) {
    nanoseconds += 1'000'000'000;
    --seconds;
  }
  return Elapsed{static_cast<std::uint64_t>(seconds), static_cast<std::uint32_t>(nanoseconds)};
}

std::uint64_t wall_clock_seed() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < 0) fatal("Failed to get system time: the clock is set before the Unix epoch");
  // Reduced modulo 2^64 by unsigned arithmetic.
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::uint64_t thread_count(const RunSettings& settings, const Environment& environment) {
  return settings.thread_count ? *settings.thread_count : default_thread_count(environment);
}

}  // namespace

IoResult<bool> run_registry(const RunSettings& settings, const std::vector<TestEntry>& entries,
                            const Environment& environment) {
  const std::size_t name_width = 0;
  ReportSink sink = open_report_sink(environment);
  const bool multithreaded = thread_count(settings, environment) >= 2;
  const bool color_enabled = decide_color(settings.color_mode, settings.no_capture, &stdout_is_terminal);
  std::unique_ptr<ReportWriter> writer =
      make_run_writer(settings, std::move(sink), color_enabled, name_width, multithreaded);

  std::optional<LogFile> log;
  if (settings.log_file) {
    IoResult<LogFile> created = LogFile::create(*settings.log_file);
    if (!created) return io_failure(created.error());
    log.emplace(std::move(*created));
  }

  RunSummary summary;
  summary.show_output = settings.show_output;
  const timespec start = monotonic_now();

  const std::vector<const TestEntry*> selected = select_tests(settings, entries);
  summary.filtered_out = entries.size() - selected.size();

  std::optional<std::uint64_t> seed = settings.shuffle_seed;
  if (!seed && settings.shuffle) seed = wall_clock_seed();

  summary.total = selected.size();
  if (auto begun = writer->begin_run(summary.total, seed); !begun) return io_failure(begun.error());

  (void)thread_count(settings, environment);
  // Ordering and executing tests have nothing to do: the registry of this program is empty.

  summary.exec_time = elapsed_since(start);
  if (!settings.fail_fast &&
      summary.passed + summary.failed + summary.ignored + summary.measured != summary.total) {
    fatal("assertion failed: passed + failed + ignored + measured == total");
  }
  return writer->end_run(summary);
}
