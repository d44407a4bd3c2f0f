#include "entry/harness_hooks.h"

#include <exception>
#include <string>

#include "common/fatal.h"
#include "common/standard_output.h"
#include "exec/test_context.h"

namespace {

void harness_report(const FatalReport& report) {
  TestContext* test = TestContext::current();
  if (test == nullptr || !test->capturing()) {
    default_report(report);
    return;
  }
  if (std::uncaught_exceptions() > 0) {
    // An error raised while another unwinds ends the process: what the test printed
    // goes out first, and the report to standard error as usual.
    TestContext::set_current(nullptr);
    (void)stdout_flush();
    (void)write_all(stdout_descriptor(), test->finish());
    default_report(report);
    return;
  }
  // It will unwind to the test, which fails; the report is part of the test's output.
  test->write_output(fatal_report_text(report));
}

}  // namespace

void install_harness_hooks() { set_report_hook(&harness_report); }

void restore_default_report_hook() { set_report_hook(&default_report); }
