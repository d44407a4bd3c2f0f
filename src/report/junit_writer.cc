#include "report/junit_writer.h"

#include <utility>

#include "common/utf8.h"
#include "report/decimal_text.h"

namespace {

std::string_view failure_type(const TestResult& result) {
  return result.outcome == TestOutcome::TimeLimitExceeded ? "time limit exceeded" : "assert";
}

// The first line of a failure report, for the attribute CI pages show in lists.
std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace

JunitWriter::JunitWriter(ReportSink sink) : sink_(std::move(sink)) {}

IoResult<> JunitWriter::begin_run(std::uint64_t, std::optional<std::uint64_t>) {
  sink_.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  return sink_.status();
}

IoResult<> JunitWriter::test_result(const TestResult& result) {
  test_cases_.push_back(junit_testcase(result));
  return {};
}

IoResult<bool> JunitWriter::end_run(const RunSummary& summary) {
  const std::string suite = "<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
                            std::to_string(summary.failed) + "\" tests=\"" +
                            std::to_string(summary.total) + "\" skipped=\"" +
                            std::to_string(summary.ignored) + "\" >";
  sink_.write("<testsuites>");
  sink_.write(suite);
  for (const std::string& test_case : test_cases_) sink_.write(test_case);
  for (const char* tail : {"<system-out/>", "<system-err/>", "</testsuite>", "</testsuites>", "\n"}) sink_.write(tail);
  return sink_.status(summary.failed == 0);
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
                        xml_escape(name) + "\" time=\"" + seconds_text(result.exec_time) + "\"";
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
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&](std::string& to, std::uint32_t code_point) {
    switch (code_point) {
      case '&': to += "&amp;"; return true;
      case '<': to += "&lt;"; return true;
      case '>': to += "&gt;"; return true;
      case '"': to += "&quot;"; return true;
      case '\'': to += "&apos;"; return true;
      // As references, so attribute values keep them instead of normalising to spaces.
      case '\n': to += "&#10;"; return true;
      case '\r': to += "&#13;"; return true;
      case '\t': to += "&#9;"; return true;
      default:
        if (code_point >= 0x20 && code_point != 0xFFFE && code_point != 0xFFFF) return false;
        to += kReplacement;
        return true;
    }
  };
  append_escaped(out, text, escape, [&](std::string& to, std::uint8_t) { to += kReplacement; });
  return out;
}
