#include "report/terse_writer.h"

#include <string>
#include <utility>

#include "report/human_report.h"

TerseWriter::TerseWriter(ReportSink sink, bool color_enabled, std::size_t name_width,
                         bool multithreaded)
    : sink_(std::move(sink)),
      color_enabled_(color_enabled),
      name_width_(name_width),
      multithreaded_(multithreaded) {}

IoResult<> TerseWriter::begin_listing() { return {}; }

IoResult<> TerseWriter::list_entry(const TestEntry& entry, std::string_view kind) {
  return write_piece(sink_, listing_line(entry, kind) + "\n");
}

IoResult<> TerseWriter::end_listing(const ListingSummary&) { return {}; }

IoResult<> TerseWriter::begin_run(std::uint64_t test_count,
                                  std::optional<std::uint64_t> shuffle_seed) {
  test_count_ = test_count;
  return write_run_start(sink_, test_count, shuffle_seed);
}

IoResult<bool> TerseWriter::end_run(const RunSummary& summary) {
  return write_run_result(sink_, color_enabled_, summary);
}
