#pragma once

#include <cstddef>

#include "report/report_writer.h"
#include "term/report_sink.h"

// The default format: one line per test and a summary, for people at a terminal.
class PrettyWriter final : public ReportWriter {
 public:
  // `show_time`: result lines end with the test's time, coloured by its rating.
  PrettyWriter(ReportSink sink, std::size_t name_width, bool multithreaded, bool show_time);

  IoResult<> begin_run(std::uint64_t test_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<> test_started(const TestEntry& test) override;
  IoResult<> test_timed_out(const TestEntry& test) override;
  IoResult<> test_result(const TestResult& result) override;
  IoResult<bool> end_run(const RunSummary& summary) override;

 private:
  ReportSink sink_;
  std::size_t name_width_;
  // With tests running side by side a line is written whole when its test ends; alone,
  // the name goes out when the test starts so a hanging test shows.
  bool multithreaded_;
  bool show_time_;
  const TestEntry* open_line_ = nullptr;  // started, result not yet written
};
