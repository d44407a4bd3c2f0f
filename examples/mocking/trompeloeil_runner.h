#pragma once

// Wires trompeloeil to the harness: include this instead of <trompeloeil.hpp> in every test
// file that uses mocks. A violated expectation fails the running test at the place
// trompeloeil names; a call nothing expected also ends the test, as trompeloeil asks of a
// fatal report.

#include <trompeloeil.hpp>

#include <runner/failure.h>

namespace trompeloeil {

template <>
inline void reporter<specialized>::send(severity s, const char* file, unsigned long line, const char* msg) {
  if (s == severity::fatal) runner::report_fatal_failure(msg, file, line);
  runner::report_failure(msg, file, line);
}

template <>
inline void reporter<specialized>::sendOk(const char*) {}

}  // namespace trompeloeil
