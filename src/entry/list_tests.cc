/*
 * Sends each entry that selected_entries picks to the listing writer and, when one is open, to the
 * log file, counting as it goes. The first write that fails ends the listing with its error,
 * before end_listing.
 */
#include "entry/list_tests.h"

#include <memory>
#include <string>

#include "entry/open_report.h"
#include "entry/run_plan.h"
#include "report/human_report.h"

IoResult<> list_tests(const RunSettings& settings, const RunEnvironment& values, const TestCatalog& entries) {
  IoResult<ListingReport> report = open_listing_report(settings);
  if (!report) return io_failure(report.error());
  ListingWriter& writer = *report->writer;
  if (auto begun = writer.begin_listing(); !begun) return begun;

  ListingSummary summary;
  // Tests asked for by their ignore mark are listed as tests to run.
  const bool marks_honoured = settings.ignored_mode == IgnoredMode::Normal;
  for (const TestEntry* selected : selected_entries(settings, entries, values)) {
    const TestEntry& entry = *selected;
    const std::string_view kind = entry.benchmark ? "benchmark" : "test";
    ++(entry.benchmark ? summary.benchmarks : summary.tests);
    // An entry can raise two counters: an ignored benchmark adds one to benchmarks and one to
    // ignored, so ignored is not a third kind.
    if (entry.ignored && marks_honoured) ++summary.ignored;
    if (auto listed = writer.list_entry(entry, kind); !listed) return listed;
    // The log gets listing_line's text whichever writer was made for standard output.
    if (report->log) {
      if (auto logged = report->log->write(listing_line(entry, kind) + "\n"); !logged) return logged;
    }
  }
  return writer.end_listing(summary);
}
