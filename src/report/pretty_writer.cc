#include "report/pretty_writer.h"

#include <string>
#include <utility>

#include "report/human_report.h"

PrettyWriter::PrettyWriter(ReportSink sink, bool color_enabled, std::size_t name_width,
                           bool multithreaded, std::optional<TimeThresholds> time_thresholds)
    : sink_(std::move(sink)),
      color_enabled_(color_enabled),
      name_width_(name_width),
      multithreaded_(multithreaded),
      time_thresholds_(time_thresholds) {}

IoResult<> PrettyWriter::begin_listing() { return {}; }

IoResult<> PrettyWriter::list_entry(const TestEntry& entry, std::string_view kind) {
  return write_piece(sink_, listing_line(entry, kind) + "\n");
}

IoResult<> PrettyWriter::end_listing(const ListingSummary& summary) {
  if (summary.tests != 0 || summary.benchmarks != 0) {
    if (auto written = write_piece(sink_, "\n"); !written) return written;
  }
  return write_piece(sink_, counted(summary.tests, "test") + ", " +
                                counted(summary.benchmarks, "benchmark") + "\n");
}

IoResult<> PrettyWriter::begin_run(std::uint64_t test_count,
                                   std::optional<std::uint64_t> shuffle_seed) {
  return write_run_start(sink_, test_count, shuffle_seed);
}

IoResult<bool> PrettyWriter::end_run(const RunSummary& summary) {
  return write_run_result(sink_, color_enabled_, summary);
}
