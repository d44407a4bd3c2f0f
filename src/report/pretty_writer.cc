/*
 * Writes one result line per test, in one or two steps. open_line_ carries the state between
 * events: test_started sets it once the name is out, and a result or a long-running notice clears
 * it.
 */
#include "report/pretty_writer.h"

#include <string>
#include <utility>

#include "report/human_report.h"

PrettyWriter::PrettyWriter(ReportSink sink, std::size_t name_width, bool multithreaded, bool show_time)
    : sink_(std::move(sink)), name_width_(name_width), multithreaded_(multithreaded), show_time_(show_time) {}

IoResult<> PrettyWriter::begin_run(std::uint64_t test_count,
                                   std::optional<std::uint64_t> shuffle_seed) {
  write_run_start(sink_, test_count, shuffle_seed);
  return sink_.status();
}

IoResult<> PrettyWriter::test_started(const TestEntry& test) {
  if (multithreaded_) return {};
  // The entry's address is kept and compared later, so the result must point to the same TestEntry
  // object, not to a copy.
  open_line_ = &test;
  sink_.write_piece(result_line_start(test, name_width_));
  return sink_.status();
}

IoResult<> PrettyWriter::test_timed_out(const TestEntry& test) {
  // The notice takes a line of its own; the result line starts again after it.
  std::string notice = open_line_ != nullptr ? "\n" : "";
  notice += running_long_line(test);
  open_line_ = nullptr;
  sink_.write_piece(notice);
  return sink_.status();
}

IoResult<> PrettyWriter::test_result(const TestResult& result) {
  // The line start is still due when tests run side by side, where open_line_ stays null, or when
  // a notice has broken the line.
  if (open_line_ != result.test) sink_.write(result_line_start(*result.test, name_width_));
  open_line_ = nullptr;
  write_result_word(sink_, result, show_time_);
  return sink_.status();
}

IoResult<bool> PrettyWriter::end_run(const RunSummary& summary) {
  return write_run_result(sink_, summary);
}
