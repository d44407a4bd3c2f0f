#include "entry/list_tests.h"

#include <memory>
#include <string>

#include "common/output.h"
#include "entry/run_plan.h"
#include "report/human_report.h"
#include "report/make_writer.h"
#include "settings/run_environment.h"
#include "term/report_sink.h"

IoResult<> list_tests(const RunSettings& settings, const RunEnvironment& values, TestRegistry entries,
                      const Environment& environment) {
  std::unique_ptr<ReportWriter> writer =
      make_listing_writer(settings, open_report_sink(environment));

  std::unique_ptr<Output> log;
  if (settings.log_file) {
    auto created = FileOutput::create(*settings.log_file);
    if (!created) return io_failure(created.error());
    log = std::move(*created);
  }

  if (auto begun = writer->begin_listing(); !begun) return begun;

  ListingSummary summary;
  // Tests asked for by their ignore mark are listed as tests to run.
  const bool marks_honoured = settings.ignored_mode == IgnoredMode::Normal;
  for (const TestEntry* selected : selected_entries(settings, entries, values)) {
    TestEntry entry = *selected;
    entry.ignored = entry.ignored && marks_honoured;
    const std::string_view kind = entry.benchmark ? "benchmark" : "test";
    ++(entry.benchmark ? summary.benchmarks : summary.tests);
    if (entry.ignored) ++summary.ignored;
    if (auto listed = writer->list_entry(entry, kind); !listed) return listed;
    if (log) {
      if (auto logged = log->write(listing_line(entry, kind) + "\n"); !logged) return logged;
    }
  }
  return writer->end_listing(summary);
}
