#pragma once

#include <cstddef>
#include <cstdint>

#include "report/report_writer.h"
#include "term/report_sink.h"

// One character per test instead of one line (--format terse, -q).
class TerseWriter final : public ReportWriter {
 public:
  // `interactive`: someone watches the progress, so every character goes out at once;
  // otherwise each progress line goes out when it is complete.
  TerseWriter(ReportSink sink, std::size_t name_width, bool interactive);

  IoResult<> begin_run(std::uint64_t test_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<> test_timed_out(const TestEntry& test) override;
  IoResult<> test_result(const TestResult& result) override;
  IoResult<bool> end_run(const RunSummary& summary) override;

  // Progress characters per line before the running count ends it.
  static constexpr std::size_t kLineLength = 88;

 private:
  void end_progress_line();

  ReportSink sink_;
  std::size_t name_width_;  // for benchmark lines, which terse writes in full
  bool interactive_;
  std::uint64_t test_count_ = 0;
  std::uint64_t done_ = 0;
  std::size_t column_ = 0;
};
