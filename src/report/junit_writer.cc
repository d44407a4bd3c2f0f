/*
 * Builds a JUnit XML report. The suite's opening tag carries counts that are final only when the
 * run ends, so test_result just adds each test's element to test_cases_, and end_run then writes
 * the opening tag, the collected elements and the closing tags in that order. The elements thus
 * stay in memory for the whole run. begin_run has to come first, because an XML declaration may
 * stand only at the very start of a document.
 */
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
  // Nothing reaches the sink here, so there is no write error to return; one would show in
  // begin_run or end_run.
  append_junit_testcase(test_cases_, result);
  return {};
}

IoResult<bool> JunitWriter::end_run(const RunSummary& summary) {
  const std::string suite = "<testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
                            std::to_string(summary.failed) + "\" tests=\"" +
                            std::to_string(summary.total) + "\" skipped=\"" +
                            std::to_string(summary.ignored) + "\" >";
  sink_.write("<testsuites>");
  sink_.write(suite);
  sink_.write(test_cases_);
  // These empty output elements belong to the suite; what a failed test wrote stands in its own
  // testcase.
  for (const char* tail : {"<system-out/>", "<system-err/>", "</testsuite>", "</testsuites>", "\n"}) sink_.write(tail);
  return sink_.status(summary.failed == 0);
}

void append_junit_testcase(std::string& out, const TestResult& result) {
  const std::string_view full_name = result.test->name;
  // Splits at the last "::": "parser::list::empty" gives the class "parser::list" and the name
  // "empty". A name without "::" is kept whole under the class "test".
  const std::size_t split = full_name.rfind("::");
  std::string_view class_name = split == std::string_view::npos ? "test" : full_name.substr(0, split);
  std::string_view name = split == std::string_view::npos ? full_name : full_name.substr(split + 2);
  // "Suite.Name": the suite is the class, as GoogleTest's reports have it.
  if (const std::string_view suite = result.test->junit_class; !suite.empty()) {
    class_name = suite;
    // With the suite "Math", "Math.Adds" becomes "Adds". The strict size check comes first: it
    // keeps the index after it in range, and it leaves "Math." whole instead of giving an empty
    // name.
    name = full_name.size() > suite.size() + 1 && full_name.starts_with(suite) && full_name[suite.size()] == '.'
               ? full_name.substr(suite.size() + 1)
               : full_name;
  }
  // The schema allows properties in a testsuite, not in a testcase: the test's come just
  // before its element.
  if (!result.properties.empty()) {
    out += "<properties>";
    for (const TestProperty& property : result.properties) {
      out += "<property name=\"";
      append_xml_escaped(out, property.name);
      out += "\" value=\"";
      append_xml_escaped(out, property.value);
      out += "\"/>";
    }
    out += "</properties>";
  }
  out += "<testcase classname=\"";
  append_xml_escaped(out, class_name);
  out += "\" name=\"";
  append_xml_escaped(out, name);
  out += "\" time=\"";
  out += seconds_text(result.exec_time);
  // The tag is left open, since the outcome decides how it goes on: "/>" when nothing is inside,
  // or ">" with child elements and an end tag.
  out += '"';
  // A failure report: its first line, for the attribute CI pages show in lists, then all of it.
  const auto report = [&](std::string_view element, std::string_view type) {
    // Element and type are written without escaping, so they must be plain words, as the literals
    // passed below and those from failure_type are.
    out += '<';
    out += element;
    out += " type=\"";
    out += type;
    out += "\" message=\"";
    append_xml_escaped(out, first_line(result.message));
    out += "\">";
    append_xml_escaped(out, result.message);
    out += "</";
    out += element;
    out += '>';
  };
  switch (result.outcome) {
    case TestOutcome::Passed:
      // Passed, but not at the first attempt: the failure before it is kept in sight.
      if (!result.flaky()) break;
      out += '>';
      report("flakyFailure", "flaky");
      out += "</testcase>";
      return;
    case TestOutcome::Measured: break;
    case TestOutcome::Ignored:
      if (result.message.empty()) {
        out += "><skipped/></testcase>";
      } else {
        out += "><skipped message=\"";
        append_xml_escaped(out, result.message);
        out += "\"/></testcase>";
      }
      return;
    case TestOutcome::Failed:
    case TestOutcome::TimeLimitExceeded:
      out += '>';
      report("failure", failure_type(result));
      // Only failed tests and those over the time limit have their output in the report; the other
      // cases leave it out.
      if (!result.output.empty()) {
        out += "<system-out>";
        append_xml_escaped(out, result.output);
        out += "</system-out>";
      }
      out += "</testcase>";
      return;
  }
  // Reached by plain passes and measured results, which have no child element.
  out += "/>";
}

std::string junit_testcase(const TestResult& result) {
  std::string element;
  append_junit_testcase(element, result);
  return element;
}

void append_xml_escaped(std::string& out, std::string_view text) {
  // U+FFFD as UTF-8 bytes, put in place of whatever XML cannot hold.
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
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
        // XML 1.0 forbids the other characters below 0x20 as well as U+FFFE and U+FFFF, even as
        // numeric references, so an escape character (0x1B) is replaced instead of being written
        // as a reference.
        if (code_point >= 0x20 && code_point != 0xFFFE && code_point != 0xFFFF) return false;
        to += kReplacement;
        return true;
    }
  };
  // Both kinds of quote are excepted, so the same escaped text fits an attribute value or the
  // content of an element.
  static constexpr PlainBytes kPlain = printable_ascii_except("&<>\"'");
  append_escaped(out, text, kPlain, escape, [&](std::string& to, std::uint8_t) { to += kReplacement; });
}

std::string xml_escape(std::string_view text) {
  std::string out;
  // A lower bound: no replacement is shorter than what it stands for, and "&" grows from 1 byte to
  // 5.
  out.reserve(text.size());
  append_xml_escaped(out, text);
  return out;
}
