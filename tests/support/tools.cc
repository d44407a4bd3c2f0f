/*
 * Helpers for tests that lean on outside programs: they probe files with access(), start a checker
 * through run_program() and count substrings in text.
 */
#include "support/tools.h"

#include <unistd.h>

::testing::AssertionResult tool_installed(const char* path, const char* package) {
  if (::access(path, X_OK) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " is not installed; this test needs it (Debian: " << package
                                       << ")";
}

std::string junit_schema() {
  const std::string schema = std::string(TEST_SOURCE_DIR) + "/../../shared/schemas/junit-10.xsd";
  return ::access(schema.c_str(), R_OK) == 0 ? schema : std::string();
}

ProgramRun run_checker(const std::string& tool, std::vector<std::string> argv) {
  RunOptions options;
  // Only the path comes from `tool`; argv goes through as given.
  options.program = "/usr/bin/" + tool;
  options.argv = std::move(argv);
  return run_program(options);
}

std::size_t occurrences(const std::string& text, const std::string& needle) {
  std::size_t found = 0;
  // Searching on from at + 1 counts overlapping matches too: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++found;
  return found;
}
