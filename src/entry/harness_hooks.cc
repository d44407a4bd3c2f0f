#include "entry/harness_hooks.h"

#include <exception>
#include <string>

#include "common/fatal.h"
#include "common/standard_output.h"

namespace {

// Output captured for the test running on this thread; set only while a test runs,
// and inherited by threads that test starts.
thread_local std::string* t_capture = nullptr;

void harness_report(const FatalReport& report) {
  // An error raised while another is unwinding ends the process; save what the test
  // printed before it goes.
  if (std::uncaught_exceptions() > 0 && t_capture != nullptr) {
    (void)stdout_write(*t_capture);
    (void)stdout_flush();
  }
  default_report(report);
}

}  // namespace

void install_harness_hooks() { set_report_hook(&harness_report); }

void restore_default_report_hook() { set_report_hook(&default_report); }
