// What <runner/fixture.h> calls: a fixture's failures, reported into the running test.

#include <runner/fixture.h>

#include <optional>

#include "common/standard_output.h"
#include "common/type_name.h"
#include "exec/run_test.h"
#include "exec/test_context.h"

namespace runner::detail {

bool current_test_failed() {
  const TestContext* test = TestContext::current();
  return test != nullptr && test->failed();
}

// The reason is written only when the result is true; outside a test, or in one not skipped, the
// caller's string is left as it was.
bool current_test_skipped(std::string& reason) {
  const TestContext* test = TestContext::current();
  if (test == nullptr) return false;
  std::optional<std::string> skipped = test->skip_reason();
  if (!skipped) return false;
  reason = std::move(*skipped);
  return true;
}

// The throw happens with or without a running test, so this never returns to its caller.
void skip_current_test(const std::string& reason) {
  if (TestContext* test = TestContext::current()) test->skip(reason);
  throw TestAborted{};
}

// Needs an exception in flight to rethrow. TestAborted gets fixed wording, since the type only
// signals that the test is to end.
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

// Goes straight to the test without the context lines and subcase path that a failed check's
// report gets. It returns normally, so ending the test is a separate step.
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
