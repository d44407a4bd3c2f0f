#include "report/junit_writer.h"

#include <utility>

#include "report/json_writer.h"

JunitWriter::JunitWriter(ReportSink sink, std::vector<JunitCase> results)
    : sink_(std::move(sink)), results_(std::move(results)) {}

// The document has no listing form; listings in this format go through the pretty writer.
IoResult<> JunitWriter::begin_listing() { return {}; }
IoResult<> JunitWriter::list_entry(const TestEntry&, std::string_view) { return {}; }
IoResult<> JunitWriter::end_listing(const ListingSummary&) { return {}; }

IoResult<> JunitWriter::begin_run(std::uint64_t, std::optional<std::uint64_t>) {
  return sink_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

IoResult<bool> JunitWriter::end_run(const RunSummary& summary) {
  std::vector<std::string> fragments;
  fragments.reserve(results_.size() + 8);
  fragments.emplace_back("<testsuites>");
  fragments.push_back("<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
                      std::to_string(summary.failed) + "\" tests=\"" +
                      std::to_string(summary.total) + "\" skipped=\"" +
                      std::to_string(summary.ignored) + "\" >");
  for (const JunitCase& result : results_) fragments.push_back(junit_testcase(result));
  for (const char* tail : {"<system-out/>", "<system-err/>", "</testsuite>", "</testsuites>", "\n"}) {
    fragments.emplace_back(tail);
  }
  for (const std::string& fragment : fragments) {
    if (auto written = sink_.write(fragment); !written) return io_failure(written.error());
  }
  return summary.failed == 0;
}

std::string junit_testcase(const JunitCase& result) {
  const std::size_t split = result.name.rfind("::");
  const std::string class_name =
      split == std::string::npos ? "test" : result.name.substr(0, split);
  const std::string name = split == std::string::npos ? result.name : result.name.substr(split + 2);
  std::string element = "<testcase classname=\"" + xml_escape(class_name) + "\" name=\"" +
                        xml_escape(name) + "\" time=\"" + json_seconds(result.exec_time) + "\"";
  switch (result.outcome) {
    case JunitCase::Outcome::Passed: return element + "/>";
    case JunitCase::Outcome::Ignored: return element + "><skipped/></testcase>";
    case JunitCase::Outcome::Failed:
      return element + "><failure type=\"assert\" message=\"" + xml_escape(result.message) +
             "\"/></testcase>";
  }
  return element + "/>";
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}
