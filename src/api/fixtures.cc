// What <runner/fixture.h> calls: a fixture's failures, reported into the running test.

#include <runner/fixture.h>

#include "common/standard_output.h"
#include "common/type_name.h"
#include "exec/run_test.h"
#include "exec/test_context.h"

namespace runner::detail {

bool current_test_failed() {
  const TestContext* test = TestContext::current();
  return test != nullptr && test->failed();
}

std::string fixture_exception_text() {
  try {
    throw;
  } catch (const TestAborted&) {
    return "a requirement failed";
  } catch (const std::exception& error) {
    return "threw " + current_exception_type() + ": " + error.what();
  } catch (...) {
    return "threw an exception of type " + current_exception_type();
  }
}

void fixture_failed(const std::string& what, const std::string& reason) {
  const std::string report = what + " failed: " + reason + "\n";
  if (TestContext* test = TestContext::current()) {
    test->add_failure(report);
  } else {
    // A shared fixture's tear-down, after the last test: nothing to fail.
    stderr_write(report);
  }
}

void end_test_after_failed_set_up() { throw TestAborted{}; }

std::string type_name(const std::type_info& type) { return demangled_type_name(type.name()); }

}  // namespace runner::detail
