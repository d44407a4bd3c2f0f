// What the check macros and print call: reports into the running test.

#include <runner/test.h>

#include <exception>

#include "common/standard_output.h"
#include "exec/run_test.h"
#include "exec/test_context.h"

namespace runner::detail {
namespace {

std::string failure_report(const char* file, unsigned line, std::string_view macro,
                           std::string_view expression, std::string_view detail) {
  std::string report = std::string(file) + ":" + std::to_string(line) + ": ";
  if (macro.empty()) {
    report += detail;
    report += '\n';
    return report;
  }
  report += macro;
  report += '(';
  report += expression;
  report += ") failed\n";
  if (!detail.empty()) {
    report += "  ";
    report += detail;
    report += '\n';
  }
  return report;
}

void record(const std::string& report) {
  if (TestContext* test = TestContext::current()) {
    test->add_failure(report);
  } else {
    // A thread of the program's own, outside any test: nothing to fail but the message.
    stderr_write(report);
  }
}

}  // namespace

void check_failed(const char* file, unsigned line, std::string_view macro, std::string_view expression,
                  std::string_view detail) {
  record(failure_report(file, line, macro, expression, detail));
}

void require_failed(const char* file, unsigned line, std::string_view macro, std::string_view expression,
                    std::string_view detail) {
  record(failure_report(file, line, macro, expression, detail));
  throw TestAborted{};
}

void skip_test(const char* file, unsigned line, std::string_view reason) {
  if (TestContext* test = TestContext::current()) {
    test->skip(reason);
  } else {
    stderr_write(std::string(file) + ":" + std::to_string(line) + ": SKIP outside any test: " +
                 std::string(reason) + "\n");
  }
  // The way out of the test, or of the thread it started, that a failed REQUIRE takes.
  throw TestAborted{};
}

std::string current_exception_text() {
  try {
    throw;
  } catch (const std::exception& error) {
    return current_exception_type() + ": " + error.what();
  } catch (...) {
    return "an exception of type " + current_exception_type();
  }
}

void pass_on_test_end() {
  try {
    throw;
  } catch (const TestAborted&) {
    throw;
  } catch (...) {
  }
}

}  // namespace runner::detail

void runner::print(std::string_view text) {
  if (TestContext* test = TestContext::current()) {
    test->write_output(text);
  } else {
    (void)write_all(1, text);
  }
}
