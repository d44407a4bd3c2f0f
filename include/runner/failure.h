#pragma once

// Failing the running test from code that is not a check: a mocking library's reporter,
// a custom assertion helper, a callback that finds something wrong.
//
//   #include <runner/failure.h>
//
//   runner::report_failure("no call to send() was expected", __FILE__, __LINE__);
//   runner::report_fatal_failure("the connection closed", file, line);  // ends the test
//
// The failure is reported as a failed check is, at `file:line` (or without a place when
// `file` is null or empty, or `line` is 0), with the context in scope (<runner/context.h>).
// Trailing line breaks of `message` are dropped. Safe on any thread a test runs on; outside
// a test the message goes to standard error.

#include <string_view>

namespace runner {

// Records a failure in the running test, which goes on.
void report_failure(std::string_view message, const char* file, unsigned long line);

// Records a failure in the running test and ends it, as a failed REQUIRE does: on a thread
// the test started, it ends that thread. It throws to unwind, so call it where an exception
// may pass (not from a destructor or a noexcept function).
[[noreturn]] void report_fatal_failure(std::string_view message, const char* file, unsigned long line);

}  // namespace runner
