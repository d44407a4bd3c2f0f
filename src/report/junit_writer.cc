#include "report/junit_writer.h"

#include <utility>

#include "common/utf8.h"
#include "report/json_writer.h"

namespace {

std::string_view failure_type(const TestResult& result) {
  return result.outcome == TestOutcome::TimeLimitExceeded ? "time limit exceeded" : "assert";
}

// The first line of a failure report, for the attribute CI pages show in lists.
std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace

JunitWriter::JunitWriter(ReportSink sink) : sink_(std::move(sink)) {}

// The document has no listing form; listings in this format go through the pretty writer.
IoResult<> JunitWriter::begin_listing() { return {}; }
IoResult<> JunitWriter::list_entry(const TestEntry&, std::string_view) { return {}; }
IoResult<> JunitWriter::end_listing(const ListingSummary&) { return {}; }

IoResult<> JunitWriter::begin_run(std::uint64_t, std::optional<std::uint64_t>) {
  return sink_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

IoResult<> JunitWriter::test_started(const TestEntry&) { return {}; }

IoResult<> JunitWriter::test_timed_out(const TestEntry&) { return {}; }

IoResult<> JunitWriter::test_result(const TestResult& result) {
  test_cases_.push_back(junit_testcase(result));
  return {};
}

IoResult<bool> JunitWriter::end_run(const RunSummary& summary) {
  const std::string suite = "<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
                            std::to_string(summary.failed) + "\" tests=\"" +
                            std::to_string(summary.total) + "\" skipped=\"" +
                            std::to_string(summary.ignored) + "\" >";
  for (const std::string_view fragment : {std::string_view("<testsuites>"), std::string_view(suite)}) {
    if (auto written = sink_.write(fragment); !written) return io_failure(written.error());
  }
  for (const std::string& test_case : test_cases_) {
    if (auto written = sink_.write(test_case); !written) return io_failure(written.error());
  }
  for (const char* tail : {"<system-out/>", "<system-err/>", "</testsuite>", "</testsuites>", "\n"}) {
    if (auto written = sink_.write(tail); !written) return io_failure(written.error());
  }
  return summary.failed == 0;
}

std::string junit_testcase(const TestResult& result) {
  const std::string_view full_name = result.test->name;
  const std::size_t split = full_name.rfind("::");
  std::string_view class_name = split == std::string_view::npos ? "test" : full_name.substr(0, split);
  std::string_view name = split == std::string_view::npos ? full_name : full_name.substr(split + 2);
  // "Suite.Name": the suite is the class, as GoogleTest's reports have it.
  if (const std::string_view suite = result.test->junit_class; !suite.empty()) {
    class_name = suite;
    name = full_name.size() > suite.size() + 1 && full_name.starts_with(suite) && full_name[suite.size()] == '.'
               ? full_name.substr(suite.size() + 1)
               : full_name;
  }
  std::string element = "<testcase classname=\"" + xml_escape(class_name) + "\" name=\"" +
                        xml_escape(name) + "\" time=\"" + json_seconds(result.exec_time) + "\"";
  std::string content;
  switch (result.outcome) {
    case TestOutcome::Passed:
      // Passed, but not at the first attempt: the failure before it is kept in sight.
      if (result.flaky()) {
        content = "<flakyFailure type=\"flaky\" message=\"" + xml_escape(first_line(result.message)) + "\">" +
                  xml_escape(result.message) + "</flakyFailure>";
      }
      break;
    case TestOutcome::Measured: break;
    case TestOutcome::Ignored:
      content = result.message.empty() ? "<skipped/>"
                                       : "<skipped message=\"" + xml_escape(result.message) + "\"/>";
      break;
    case TestOutcome::Failed:
    case TestOutcome::TimeLimitExceeded:
      content = "<failure type=\"" + std::string(failure_type(result)) + "\" message=\"" +
                xml_escape(first_line(result.message)) + "\">" + xml_escape(result.message) +
                "</failure>";
      if (!result.output.empty()) content += "<system-out>" + xml_escape(result.output) + "</system-out>";
      break;
  }
  element = content.empty() ? element + "/>" : element + ">" + content + "</testcase>";
  if (result.properties.empty()) return element;
  // The schema allows properties in a testsuite, not in a testcase: the test's come just
  // before its element.
  std::string properties = "<properties>";
  for (const TestProperty& property : result.properties) {
    properties += "<property name=\"" + xml_escape(property.name) + "\" value=\"" + xml_escape(property.value) + "\"/>";
  }
  return properties + "</properties>" + element;
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::uint32_t code_point = 0;
    const std::size_t length = utf8_sequence(text, code_point);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
      continue;
    }
    switch (code_point) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // As references, so attribute values keep them instead of normalising to spaces.
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default:
        if (code_point < 0x20 || code_point == 0xFFFE || code_point == 0xFFFF) {
          out += "\xEF\xBF\xBD";
        } else {
          out.append(text.substr(0, length));
        }
    }
    text.remove_prefix(length);
  }
  return out;
}
