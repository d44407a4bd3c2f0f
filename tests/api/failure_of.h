#pragma once

#include <string>

#include "exec/run_test.h"

// Runs `body` as a test, in place, and gives what its failure says without the leading
// "file:line: "; "" when it passed.
inline std::string failure_of(void (*body)()) {
  const TestEntry entry{.name = "t", .test_body = body};
  const TestResult result = run_test_in_place(entry, TestRunOptions{});
  if (result.outcome == TestOutcome::Passed) return "";
  const std::size_t place = result.message.find(": ");
  return place == std::string::npos ? result.message : result.message.substr(place + 2);
}
