#pragma once

#include <string>
#include <string_view>

#include "report/report_writer.h"
#include "term/report_sink.h"

// A stream of events, one JSON object per line, for tools that follow a run as it goes.
class JsonWriter final : public ReportWriter {
 public:
  explicit JsonWriter(ReportSink sink);

  IoResult<> begin_listing() override;
  IoResult<> list_entry(const TestEntry& entry, std::string_view kind) override;
  IoResult<> end_listing(const ListingSummary& summary) override;
  IoResult<> begin_run(std::uint64_t test_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<bool> end_run(const RunSummary& summary) override;

 private:
  ReportSink sink_;
};

// Seconds as the shortest decimal that reads back as the same double, never with an
// exponent: 0.000031052, 2, 1.5, 0.
std::string json_seconds(const Elapsed& elapsed);

// `text` as a JSON string literal.
std::string json_string(std::string_view text);
