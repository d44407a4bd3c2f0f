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

IoResult<> PrettyWriter::test_started(const TestEntry& test) {
  if (multithreaded_) return {};
  open_line_ = &test;
  return write_piece(sink_, result_line_start(test, name_width_));
}

IoResult<> PrettyWriter::test_timed_out(const TestEntry& test) {
  // The notice takes a line of its own; the result line starts again after it.
  std::string notice = open_line_ != nullptr ? "\n" : "";
  notice += running_long_line(test);
  open_line_ = nullptr;
  return write_piece(sink_, notice);
}

IoResult<> PrettyWriter::test_result(const TestResult& result) {
  if (open_line_ != result.test) {
    if (auto written = sink_.write(result_line_start(*result.test, name_width_)); !written) {
      return written;
    }
  }
  open_line_ = nullptr;
  return write_result_word(sink_, color_enabled_, result, time_thresholds_.has_value());
}

IoResult<bool> PrettyWriter::end_run(const RunSummary& summary) {
  return write_run_result(sink_, color_enabled_, summary);
}
