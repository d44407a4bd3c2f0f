#pragma once

// What the running GoogleTest-style test has done so far, on its thread.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing::internal {

struct TestState {
  bool fatal = false;
  bool nonfatal = false;
  bool skipped = false;
  std::string skip_reason;
  const char* skip_file = "";
  int skip_line = 0;
  // Kept only where the program reads results (part_observer is set).
  std::vector<TestPartResult> parts;
};

TestState& test_state();

// What a program that uses listeners or the reflection is told. Each is null unless the
// code behind it is linked in, so a program that uses neither pays a check of a pointer.

// Around each test, in the process and on the thread that runs it; set while a listener
// is registered.
class TestObserver {
 public:
  virtual void test_start() = 0;
  // Before the test's result is settled: a failure raised here is the test's.
  virtual void test_end() = 0;

 protected:
  ~TestObserver() = default;
};
extern TestObserver* test_observer;

// Each part of the running test's result, as an assertion, SUCCEED() or GTEST_SKIP()
// makes it.
extern void (*part_observer)(TestPartResult::Type type, const char* file, int line, const std::string& message);

// Records a part with the observer, when there is one.
inline void note_part(TestPartResult::Type type, const char* file, int line, const std::string& message) {
  if (part_observer != nullptr) part_observer(type, file, line, message);
}

// Around the run in the program's own process, once per --gtest_repeat round; the status
// is the harness's exit status of the round.
class RunObserver {
 public:
  virtual void program_start() = 0;
  virtual void iteration_start(int iteration) = 0;
  virtual void iteration_end(int iteration, int status, TimeInMillis elapsed) = 0;
  virtual void program_end() = 0;

 protected:
  ~RunObserver() = default;
};
extern RunObserver* run_observer;

}  // namespace testing::internal
