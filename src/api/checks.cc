// What the check macros and print call: reports into the running test.

#include <runner/failure.h>
#include <runner/test.h>

#include <exception>
#include <string>
#include <string_view>

#include "api/context.h"
#include "common/standard_output.h"
#include "exec/run_test.h"
#include "exec/subcase_paths.h"
#include "exec/test_context.h"

namespace runner::detail {
namespace {

std::string_view view(TextRef text) { return std::string_view(text.data, text.size); }

// An empty macro drops the "failed" wording and leaves only the detail after the location.
// Otherwise a.cc, 7, CHECK, x == 1 and detail 0 == 1 give "a.cc:7: CHECK(x == 1) failed", then the
// detail on a second line indented by two spaces.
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

// The order of the finished text is report, context lines, then the subcase path if this thread
// has one. The context is read from the calling thread, so this must run on the thread where the
// check failed.
void record(std::string report) {
  report += context_lines();
  if (TestContext* test = TestContext::current()) {
    const SubcasePaths* paths = SubcasePaths::current();
    test->add_failure(paths == nullptr ? report : report + paths->where());
  } else {
    // A thread of the program's own, outside any test: nothing to fail but the message.
    stderr_write(report);
  }
}

std::string located_report(std::string_view message, const char* file, unsigned long line) {
  while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  std::string report;
  if (file != nullptr && *file != '\0') {
    report = file;
    if (line != 0) {
      report += ':';
      report += std::to_string(line);
    }
    report += ": ";
  }
  report += message;
  report += '\n';
  return report;
}

}  // namespace

void check_failed(const char* file, unsigned line, TextRef macro, TextRef expression, TextRef detail) {
  record(failure_report(file, line, view(macro), view(expression), view(detail)));
}

void require_failed(const char* file, unsigned line, TextRef macro, TextRef expression, TextRef detail) {
  record(failure_report(file, line, view(macro), view(expression), view(detail)));
  // Thrown after recording, so the failure stays with the test even if its code swallows the
  // exception.
  throw TestAborted{};
}

void skip_test(const char* file, unsigned line, TextRef reason) {
  if (TestContext* test = TestContext::current()) {
    test->skip(view(reason));
  } else {
    stderr_write(std::string(file) + ":" + std::to_string(line) + ": SKIP outside any test: " +
                 std::string(view(reason)) + "\n");
  }
  // The way out of the test, or of the thread it started, that a failed REQUIRE takes.
  throw TestAborted{};
}

// Rethrows the exception being handled to learn its type, so it may only be called while one is
// being handled; a bare throw without one ends the process through std::terminate.
std::string current_exception_text() {
  try {
    throw;
  } catch (const std::exception& error) {
    return current_exception_type() + ": " + error.what();
  } catch (...) {
    return "an exception of type " + current_exception_type();
  }
}

void write_current_exception(Text& out) { out += current_exception_text(); }

Outcome threw_instead() {
  Outcome outcome{false, "threw "};
  write_current_exception(outcome.detail);
  return outcome;
}

// Called while an exception is being handled: TestAborted goes on to the caller, so that a failed
// requirement or a skip still ends the test, while other exceptions are dropped and the function
// returns normally.
void pass_on_test_end() {
  try {
    throw;
  } catch (const TestAborted&) {
    throw;
  } catch (...) {
  }
}

}  // namespace runner::detail

void runner::report_failure(std::string_view message, const char* file, unsigned long line) {
  detail::record(detail::located_report(message, file, line));
}

void runner::report_fatal_failure(std::string_view message, const char* file, unsigned long line) {
  detail::record(detail::located_report(message, file, line));
  throw TestAborted{};
}

void runner::print(detail::TextRef text) {
  const std::string_view view(text.data, text.size);
  if (TestContext* test = TestContext::current()) {
    test->write_output(view);
  } else {
    (void)write_all(1, view);
  }
}
