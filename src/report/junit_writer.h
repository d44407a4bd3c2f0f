#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/report_writer.h"
#include "term/report_sink.h"

// The outcome of one finished test, as the JUnit document records it.
struct JunitCase {
  std::string name;  // full test path; the part before the last "::" is the class name
  enum class Outcome { Passed, Failed, Ignored } outcome = Outcome::Passed;
  Elapsed exec_time;
  std::string message;  // failure text, when failed
};

// One JUnit XML document per run, for CI systems. Cumulative: everything but the XML
// declaration is written when the run ends.
class JunitWriter final : public ReportWriter {
 public:
  explicit JunitWriter(ReportSink sink, std::vector<JunitCase> results = {});

  IoResult<> begin_listing() override;
  IoResult<> list_entry(const TestEntry& entry, std::string_view kind) override;
  IoResult<> end_listing(const ListingSummary& summary) override;
  IoResult<> begin_run(std::uint64_t test_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<bool> end_run(const RunSummary& summary) override;

  void record(JunitCase result) { results_.push_back(std::move(result)); }

 private:
  ReportSink sink_;
  std::vector<JunitCase> results_;
};

// The <testcase> element of one result.
std::string junit_testcase(const JunitCase& result);

// `text` with the five XML special characters escaped, fit for attributes and content.
std::string xml_escape(std::string_view text);
