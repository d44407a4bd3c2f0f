/*
 * Prints a coloured mark per test and ends a full line with the running count. column_ holds the
 * number of marks on the current line, and zero means that no line is open; the notice, the
 * benchmark line and the end of the run all check it before they start.
 */
#include "report/terse_writer.h"

#include <string>
#include <utility>

#include "report/human_report.h"

TerseWriter::TerseWriter(ReportSink sink, std::size_t name_width, bool interactive)
    : sink_(std::move(sink)), name_width_(name_width), interactive_(interactive) {}

IoResult<> TerseWriter::begin_run(std::uint64_t test_count,
                                  std::optional<std::uint64_t> shuffle_seed) {
  test_count_ = test_count;
  write_run_start(sink_, test_count, shuffle_seed);
  return sink_.status();
}

IoResult<> TerseWriter::test_timed_out(const TestEntry& test) {
  // This break carries no count, and the next line has room for a full kLineLength marks again.
  std::string notice = column_ != 0 ? "\n" : "";
  notice += running_long_line(test);
  column_ = 0;
  sink_.write_piece(notice);
  return sink_.status();
}

void TerseWriter::end_progress_line() {
  column_ = 0;
  // After 88 of 200 tests the line ends in " 88/200".
  std::string count = " ";
  count += std::to_string(done_);
  count += '/';
  count += std::to_string(test_count_);
  count += '\n';
  sink_.write_piece(count);
}

IoResult<> TerseWriter::test_result(const TestResult& result) {
  ++done_;
  if (result.outcome == TestOutcome::Measured) {
    // A benchmark's figure does not fit in one character.
    if (column_ != 0) end_progress_line();
    sink_.write(result_line_start(*result.test, name_width_));
    write_result_word(sink_, result, false);
    return sink_.status();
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
  sink_.write_coloured(mark, colour);
  if (interactive_) sink_.flush();
  // The mark just written is counted first, so the 88th closes its line and resets column_; a run
  // of exactly 88 tests then gets no second count from end_run.
  if (++column_ == kLineLength) end_progress_line();
  return sink_.status();
}

IoResult<bool> TerseWriter::end_run(const RunSummary& summary) {
  if (column_ != 0) end_progress_line();
  return write_run_result(sink_, summary);
}
