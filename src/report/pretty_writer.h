#pragma once

#include <cstddef>
#include <optional>

#include "report/report_writer.h"
#include "settings/run_settings.h"
#include "term/report_sink.h"

// The default format: one line per test and a summary, for people at a terminal.
class PrettyWriter final : public ReportWriter {
 public:
  PrettyWriter(ReportSink sink, std::size_t name_width, bool multithreaded,
               std::optional<TimeThresholds> time_thresholds);

  IoResult<> begin_listing() override;
  IoResult<> list_entry(const TestEntry& entry, std::string_view kind) override;
  IoResult<> end_listing(const ListingSummary& summary) override;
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
  std::optional<TimeThresholds> time_thresholds_;
  const TestEntry* open_line_ = nullptr;  // started, result not yet written
};
