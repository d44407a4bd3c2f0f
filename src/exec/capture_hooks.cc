#include "exec/capture_hooks.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "common/standard_output.h"
#include "exec/coverage.h"
#include "exec/run_test.h"
#include "exec/test_context.h"

namespace {

StreamRouting g_routing;

// std::terminate ends the process from wherever it is: an exception escaping a
// destructor during unwinding, a noexcept function throwing, a thread's function
// throwing. Say which test did it and what it printed, then abort.
[[noreturn]] void report_terminate() {
  TestContext* context = TestContext::current();
  std::string report = "\n";
  if (context != nullptr) {
    TestContext::set_current(nullptr);
    const std::string output = context->finish();
    (void)stdout_flush();
    (void)write_all(stdout_descriptor(), output);
    report += "test " + std::string(context->test().name) + " ended the process: ";
  }
  report += "std::terminate was called";
  if (std::current_exception()) {
    try {
      throw;
    } catch (const std::exception& error) {
      report += " while an exception of type " + current_exception_type() + " was active: " + error.what();
    } catch (...) {
      report += " while an exception of type " + current_exception_type() + " was active";
    }
  }
  report += "\nfatal runtime error: aborting\n";
  stderr_write(report);
  // The counts of a worker's earlier tests would go with it.
  coverage_worker_ending();
  std::abort();
}

}  // namespace

void set_stream_routing(StreamRouting routing) { g_routing = routing; }

RunCaptureScope::RunCaptureScope(bool capture)
    : routed_(capture && g_routing.start != nullptr),
      previous_terminate_(std::set_terminate(&report_terminate)) {
  if (routed_) g_routing.start();
}

RunCaptureScope::~RunCaptureScope() {
  if (routed_) g_routing.stop();
  std::set_terminate(previous_terminate_);
}
