#include "report/terse_writer.h"

#include <string>
#include <utility>

#include "report/human_report.h"

TerseWriter::TerseWriter(ReportSink sink, bool color_enabled, std::size_t name_width,
                         bool interactive)
    : sink_(std::move(sink)),
      color_enabled_(color_enabled),
      name_width_(name_width),
      interactive_(interactive) {}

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

IoResult<> TerseWriter::test_started(const TestEntry&) { return {}; }

IoResult<> TerseWriter::test_timed_out(const TestEntry& test) {
  std::string notice = column_ != 0 ? "\n" : "";
  notice += running_long_line(test);
  column_ = 0;
  return write_piece(sink_, notice);
}

IoResult<> TerseWriter::end_progress_line() {
  column_ = 0;
  std::string count = " ";
  count += std::to_string(done_);
  count += '/';
  count += std::to_string(test_count_);
  count += '\n';
  return write_piece(sink_, count);
}

IoResult<> TerseWriter::test_result(const TestResult& result) {
  ++done_;
  if (result.outcome == TestOutcome::Measured) {
    // A benchmark's figure does not fit in one character.
    if (column_ != 0) {
      if (auto ended = end_progress_line(); !ended) return ended;
    }
    if (auto written = sink_.write(result_line_start(*result.test, name_width_)); !written) {
      return written;
    }
    return write_result_word(sink_, color_enabled_, result, false);
  }
  std::string_view mark = ".";
  std::uint32_t colour = kColourGreen;
  if (result.failed()) {
    mark = "F";
    colour = kColourRed;
  } else if (result.outcome == TestOutcome::Ignored) {
    mark = "i";
    colour = kColourYellow;
  }
  IoResult<> written = interactive_ ? write_coloured_word(sink_, color_enabled_, mark, colour)
                                    : write_coloured_word_unflushed(sink_, color_enabled_, mark, colour);
  if (!written) return written;
  if (++column_ == kLineLength) return end_progress_line();
  return {};
}

IoResult<bool> TerseWriter::end_run(const RunSummary& summary) {
  if (column_ != 0) {
    if (auto ended = end_progress_line(); !ended) return io_failure(ended.error());
  }
  return write_run_result(sink_, color_enabled_, summary);
}
