#pragma once

#include <string>

#include "report/report_writer.h"
#include "term/report_sink.h"

// A listing for people: "name: test" lines, and with the pretty format a count of each kind.
class HumanListing final : public ListingWriter {
 public:
  HumanListing(ReportSink sink, bool with_counts);

  IoResult<> list_entry(const TestEntry& entry, std::string_view kind) override;
  IoResult<> end_listing(const ListingSummary& summary) override;

 private:
  ReportSink sink_;
  bool with_counts_;
  std::string line_;
};
