/*
 * Lists the selected tests without running them. The entries left by the settings' filters, and
 * then by a tag expression from the environment if there is one, go to the writer of the chosen
 * format and, when a log file is set, to that log as well. The first failed write ends the listing
 * and is returned.
 */
#include "report/list_tests.h"

#include <memory>
#include <string>

#include "common/output.h"
#include "entry/writer_options.h"
#include "report/human_report.h"
#include "report/make_writer.h"
#include "settings/tag_selection.h"
#include "settings/test_selection.h"
#include "term/report_sink.h"

IoResult<> list_tests(const RunSettings& settings, TestRegistry entries, const Environment& environment) {
  std::unique_ptr<ListingWriter> writer =
      make_listing_writer(writer_options(settings), open_report_sink(environment));

  // Opened before begin_listing, so a log that cannot be created fails the call before the writer
  // starts its output.
  std::unique_ptr<Output> log;
  if (settings.log_file) {
    auto created = FileOutput::create(*settings.log_file);
    if (!created) return io_failure(created.error());
    log = std::move(*created);
  }

  if (auto begun = writer->begin_listing(); !begun) return begun;

  ListingSummary summary;
  std::vector<TestEntry> selected = select_tests(settings, entries);
  if (const std::optional<TagExpression> tags = env_tags(environment)) keep_tagged(selected, *tags);
  for (const TestEntry& entry : selected) {
    const std::string_view kind = entry.benchmark ? "benchmark" : "test";
    ++(entry.benchmark ? summary.benchmarks : summary.tests);
    // Ignored entries are counted on top of their kind: one ignored benchmark raises both
    // benchmarks and ignored.
    if (entry.ignored) ++summary.ignored;
    if (auto listed = writer->list_entry(entry, kind); !listed) return listed;
    if (log) {
      if (auto logged = log->write(listing_line(entry, kind) + "\n"); !logged) return logged;
    }
  }
  return writer->end_listing(summary);
}
