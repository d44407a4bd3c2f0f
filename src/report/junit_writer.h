#pragma once

#include <string>
#include <string_view>

#include "report/report_writer.h"
#include "term/report_sink.h"

// One JUnit XML document per run, for CI systems. Cumulative: the results are collected
// and everything but the XML declaration is written when the run ends.
class JunitWriter final : public ReportWriter {
 public:
  explicit JunitWriter(ReportSink sink);

  IoResult<> begin_run(std::uint64_t test_count,
                       std::optional<std::uint64_t> shuffle_seed) override;
  IoResult<> test_result(const TestResult& result) override;
  IoResult<bool> end_run(const RunSummary& summary) override;

 private:
  ReportSink sink_;
  std::string test_cases_;  // the elements of the finished tests, in order
};

// The <testcase> element of one result: classname is the name up to its last "::". The
// properties the test recorded come first, in a <properties> element of their own.
std::string junit_testcase(const TestResult& result);
void append_junit_testcase(std::string& out, const TestResult& result);

// `text` fit for XML attributes and content: the five special characters escaped,
// line breaks and tabs kept as character references, characters that XML 1.0 does
// not allow and bytes that are not UTF-8 replaced by U+FFFD.
std::string xml_escape(std::string_view text);
void append_xml_escaped(std::string& out, std::string_view text);
