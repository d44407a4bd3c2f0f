#pragma once

#include "report/report_writer.h"
#include "term/report_sink.h"

// One character per test instead of one line (--format terse, -q).
class TerseWriter final : public ReportWriter {
 public:
  TerseWriter(ReportSink sink, bool color_enabled, std::size_t name_width, bool multithreaded);

  IoResult<> begin_listing() override;
  IoResult<> list_entry(const TestEntry& entry, std::string_view kind) override;
  IoResult<> end_listing(const ListingSummary& summary) override;
  IoResult<> begin_run(std::uint64_t test_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<bool> end_run(const RunSummary& summary) override;

 private:
  ReportSink sink_;
  bool color_enabled_;
  // Read only by the per-test progress characters, which an empty registry never produces.
  std::size_t name_width_;
  bool multithreaded_;
  std::uint64_t test_count_ = 0;
};
