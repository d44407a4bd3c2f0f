#pragma once

// What the running GoogleTest-style test has done so far, on its thread.

#include <string>

namespace testing::internal {

struct TestState {
  bool fatal = false;
  bool nonfatal = false;
  bool skipped = false;
  std::string skip_reason;
  const char* skip_file = "";
  int skip_line = 0;
};

TestState& test_state();

}  // namespace testing::internal
