#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/io_error.h"
#include "common/test_entry.h"
#include "common/test_result.h"
#include "report/run_summary.h"

// How listings and runs are reported; one implementation per output format. Called on
// the main thread only. Every operation stops at the first failed write and returns
// that error.
class ReportWriter {
 public:
  virtual ~ReportWriter() = default;

  virtual IoResult<> begin_listing() = 0;
  // `kind` is "test" or "benchmark".
  virtual IoResult<> list_entry(const TestEntry& entry, std::string_view kind) = 0;
  virtual IoResult<> end_listing(const ListingSummary& summary) = 0;

  virtual IoResult<> begin_run(std::uint64_t test_count,
                               std::optional<std::uint64_t> shuffle_seed) = 0;
  virtual IoResult<> test_started(const TestEntry& test) = 0;
  // The test has been running for a long while and goes on; said once per test.
  virtual IoResult<> test_timed_out(const TestEntry& test) = 0;
  virtual IoResult<> test_result(const TestResult& result) = 0;
  // True when no test failed.
  virtual IoResult<bool> end_run(const RunSummary& summary) = 0;
};
