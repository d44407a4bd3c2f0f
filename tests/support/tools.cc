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
