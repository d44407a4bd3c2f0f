#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/io_error.h"
#include "common/test_entry.h"
#include "common/test_result.h"
#include "report/run_summary.h"

// How a listing is reported; one implementation per format that has a listing form.
// Called on the main thread only. Each event returns the first failed write, and the
// writer writes nothing after it. An event a format does not show is left as it is.
class ListingWriter {
 public:
  virtual ~ListingWriter() = default;

  virtual IoResult<> begin_listing() { return {}; }
  // `kind` is "test" or "benchmark".
  virtual IoResult<> list_entry(const TestEntry& entry, std::string_view kind) = 0;
  virtual IoResult<> end_listing(const ListingSummary&) { return {}; }
};

// How a run is reported; one implementation per output format, with the same contract.
class ReportWriter {
 public:
  virtual ~ReportWriter() = default;

  virtual IoResult<> begin_run(std::uint64_t /*test_count*/, std::optional<std::uint64_t> /*shuffle_seed*/) {
    return {};
  }
  virtual IoResult<> test_started(const TestEntry&) { return {}; }
  // The test has been running for a long while and goes on; said once per test.
  virtual IoResult<> test_timed_out(const TestEntry&) { return {}; }
  virtual IoResult<> test_result(const TestResult& result) = 0;
  // True when no test failed.
  virtual IoResult<bool> end_run(const RunSummary& summary) = 0;
};
