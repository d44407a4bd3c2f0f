#include "report/human_listing.h"

#include <utility>

#include "report/human_report.h"

HumanListing::HumanListing(ReportSink sink, bool with_counts)
    : sink_(std::move(sink)), with_counts_(with_counts) {}

IoResult<> HumanListing::list_entry(const TestEntry& entry, std::string_view kind) {
  // A listing holds standard output whole, so a line is not flushed on its own, and one
  // buffer serves every line: 10,000 names cost no allocation each.
  line_.clear();
  append_listing_line(line_, entry, kind);
  line_ += '\n';
  sink_.write(line_);
  return sink_.status();
}

IoResult<> HumanListing::end_listing(const ListingSummary& summary) {
  if (!with_counts_) return {};
  if (summary.tests != 0 || summary.benchmarks != 0) sink_.write_piece("\n");
  sink_.write_piece(counted(summary.tests, "test") + ", " + counted(summary.benchmarks, "benchmark") + "\n");
  return sink_.status();
}
