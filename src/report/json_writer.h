#pragma once

#include <string>
#include <string_view>

#include "report/report_writer.h"
#include "term/report_sink.h"

// The "file" member of the tests last written, kept while tests of that file follow.
struct JsonFileMember {
  std::string path;
  std::string member;  // `{ "file": "…"`
};

// A listing as JSON lines: a discovery event, one line per entry, and the counts.
class JsonListing final : public ListingWriter {
 public:
  // `marks_honoured`: false when ignored tests are asked for, so none shows as ignored.
  explicit JsonListing(ReportSink sink, bool marks_honoured = true);

  IoResult<> begin_listing() override;
  IoResult<> list_entry(const TestEntry& entry, std::string_view kind) override;
  IoResult<> end_listing(const ListingSummary& summary) override;

 private:
  ReportSink sink_;
  bool marks_honoured_;
  std::string line_;  // the line being built, its capacity kept
  JsonFileMember file_;
};

// A stream of events, one JSON object per line, for tools that follow a run as it goes.
class JsonWriter final : public ReportWriter {
 public:
  // `show_time`: results carry "exec_time" (the time options are on). `show_output`:
  // passing results carry their output too. `benchmarks_apart`: benchmarks are reported
  // as such (a run of benchmarks), else as tests.
  explicit JsonWriter(ReportSink sink, bool show_time = false, bool show_output = false,
                      bool benchmarks_apart = true);

  IoResult<> begin_run(std::uint64_t test_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<> test_started(const TestEntry& test) override;
  IoResult<> test_timed_out(const TestEntry& test) override;
  IoResult<> test_result(const TestResult& result) override;
  IoResult<bool> end_run(const RunSummary& summary) override;

 private:
  ReportSink sink_;
  bool show_time_;
  bool show_output_;
  bool benchmarks_apart_;
  std::string line_;  // the line being built, its capacity kept
  JsonFileMember file_;
};

// `text` as a JSON string literal. Bytes that are not UTF-8 become U+FFFD, so the line
// stays valid JSON whatever a test name or its output holds.
std::string json_string(std::string_view text);
