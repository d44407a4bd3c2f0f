#pragma once

#include <optional>

#include "report/report_writer.h"
#include "settings/run_settings.h"
#include "term/report_sink.h"

// The default format: one line per test and a summary, for people at a terminal.
class PrettyWriter final : public ReportWriter {
 public:
  PrettyWriter(ReportSink sink, bool color_enabled, std::size_t name_width, bool multithreaded,
               std::optional<TimeThresholds> time_thresholds);

  IoResult<> begin_listing() override;
  IoResult<> list_entry(const TestEntry& entry, std::string_view kind) override;
  IoResult<> end_listing(const ListingSummary& summary) override;
  IoResult<> begin_run(std::uint64_t test_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<bool> end_run(const RunSummary& summary) override;

 private:
  ReportSink sink_;
  bool color_enabled_;
  // Read only by per-test lines, which an empty registry never produces.
  [[maybe_unused]] std::size_t name_width_;
  [[maybe_unused]] bool multithreaded_;
  std::optional<TimeThresholds> time_thresholds_;
};
