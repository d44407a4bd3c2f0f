#include "report/human_listing.h"

#include <utility>

#include "report/human_report.h"

HumanListing::HumanListing(ReportSink sink, bool with_counts)
    : sink_(std::move(sink)), with_counts_(with_counts) {}

IoResult<> HumanListing::list_entry(const TestEntry& entry, std::string_view kind) {
  sink_.write_piece(listing_line(entry, kind) + "\n");
  return sink_.status();
}

IoResult<> HumanListing::end_listing(const ListingSummary& summary) {
  if (!with_counts_) return {};
  if (summary.tests != 0 || summary.benchmarks != 0) sink_.write_piece("\n");
  sink_.write_piece(counted(summary.tests, "test") + ", " + counted(summary.benchmarks, "benchmark") + "\n");
  return sink_.status();
}
