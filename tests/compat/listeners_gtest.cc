// A GoogleTest suite with listeners of its own, built against the layer only, for what
// GoogleTest's samples do not show: the order of events across listeners, a failure a
// listener raises at a test's end, and the reflection after a run in which a test
// skipped, one exited and one crashed.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using testing::TestInfo;
using testing::TestPartResult;
using testing::TestResult;
using testing::TestSuite;
using testing::UnitTest;

// Each event as a line of the file EVENTS_LOG names, written whole by whichever
// process is told of it.
void note(const std::string& line) {
  const char* path = std::getenv("EVENTS_LOG");
  if (path == nullptr) return;
  const int log = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (log < 0) return;
  const std::string text = line + "\n";
  if (::write(log, text.data(), text.size()) < 0) std::perror("EVENTS_LOG");
  ::close(log);
}

std::string verdict(const TestResult& result) {
  return std::string(result.Failed() ? "failed" : result.Skipped() ? "skipped" : "passed") + " parts=" +
         std::to_string(result.total_part_count());
}

std::string full_name(const TestInfo& test) { return std::string(test.test_suite_name()) + "." + test.name(); }

const char* part_type(const TestPartResult& part) {
  switch (part.type()) {
    case TestPartResult::kSuccess: return "success";
    case TestPartResult::kNonFatalFailure: return "nonfatal";
    case TestPartResult::kFatalFailure: return "fatal";
    case TestPartResult::kSkip: return "skip";
  }
  return "?";
}

class Recorder : public testing::EmptyTestEventListener {
 public:
  explicit Recorder(std::string name) : name_(std::move(name)) {}

 private:
  void OnTestProgramStart(const UnitTest&) override { say("program start"); }
  void OnTestIterationStart(const UnitTest&, int iteration) override {
    say("iteration start " + std::to_string(iteration));
  }
  void OnEnvironmentsSetUpStart(const UnitTest&) override { say("environments set up start"); }
  void OnEnvironmentsSetUpEnd(const UnitTest&) override { say("environments set up end"); }
  void OnTestSuiteStart(const TestSuite& suite) override { say(std::string("suite start ") + suite.name()); }
  void OnTestStart(const TestInfo& test) override { say("start " + full_name(test)); }
  void OnTestDisabled(const TestInfo& test) override { say("disabled " + full_name(test)); }
  void OnTestPartResult(const TestPartResult& part) override {
    const std::string summary = part.summary();
    say(std::string("part ") + part_type(part) + " line " + std::to_string(part.line_number()) + ": " +
        summary.substr(0, summary.find('\n')));
  }
  void OnTestEnd(const TestInfo& test) override { say("end " + full_name(test) + " " + verdict(*test.result())); }
  void OnTestSuiteEnd(const TestSuite& suite) override {
    say(std::string("suite end ") + suite.name() + " failed=" + std::to_string(suite.failed_test_count()));
  }
  void OnEnvironmentsTearDownStart(const UnitTest&) override { say("environments tear down start"); }
  void OnEnvironmentsTearDownEnd(const UnitTest&) override { say("environments tear down end"); }
  void OnTestIterationEnd(const UnitTest& unit_test, int iteration) override {
    say("iteration end " + std::to_string(iteration) + " failed=" + std::to_string(unit_test.failed_test_count()));
  }
  void OnTestProgramEnd(const UnitTest& unit_test) override {
    say(std::string("program end ") + (unit_test.Passed() ? "passed" : "failed"));
  }

  void say(const std::string& what) { note(name_ + " " + what); }

  std::string name_;
};

// Fails one test from its OnTestEnd, as a leak checker does.
class EndChecker : public testing::EmptyTestEventListener {
  void OnTestEnd(const TestInfo& test) override {
    if (std::strcmp(test.name(), "FailedAtItsEnd") == 0) ADD_FAILURE() << "raised at the test's end";
  }
};

TEST(Events, Passes) { SUCCEED() << "fine"; }

TEST(Events, FailsTwice) {
  EXPECT_EQ(1, 2);
  ASSERT_TRUE(false) << "stops here";
}

TEST(Events, FailedAtItsEnd) {}

TEST(Events, Skips) { GTEST_SKIP() << "not today"; }

TEST(Events, Exits) { std::exit(3); }

TEST(Events, Aborts) { std::abort(); }

TEST(Events, DISABLED_Waits) {}

TEST(Events, ReadsItsOwnResult) {
  const TestInfo* test = UnitTest::GetInstance()->current_test_info();
  ASSERT_NE(test, nullptr);
  EXPECT_STREQ(test->name(), "ReadsItsOwnResult");
  EXPECT_EQ(test->result()->total_part_count(), 0);
  SUCCEED();
  EXPECT_EQ(test->result()->total_part_count(), 1);
  EXPECT_TRUE(test->result()->Passed());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::TestEventListeners& listeners = UnitTest::GetInstance()->listeners();
  // The harness's report stays: the printer given back is the caller's to delete.
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new Recorder("first"));
  listeners.Append(new EndChecker);
  listeners.Append(new Recorder("second"));
  const int status = RUN_ALL_TESTS();

  // Into the log, as an in-process run sends what the program prints after it to
  // standard error.
  const UnitTest& unit_test = *UnitTest::GetInstance();
  note(std::string("after the run: ") + (unit_test.Passed() ? "passed" : "failed") + ", " +
       std::to_string(unit_test.test_to_run_count()) + " of " + std::to_string(unit_test.total_test_count()) +
       " to run, " + std::to_string(unit_test.successful_test_count()) + " passed, " +
       std::to_string(unit_test.failed_test_count()) + " failed, " + std::to_string(unit_test.skipped_test_count()) +
       " skipped, " + std::to_string(unit_test.disabled_test_count()) + " disabled, " +
       std::to_string(unit_test.total_test_suite_count()) + " suite(s)");
  for (int i = 0; i < unit_test.total_test_suite_count(); ++i) {
    const TestSuite& suite = *unit_test.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const TestInfo& test = *suite.GetTestInfo(j);
      note("after the run: " + full_name(test) + " " + (test.should_run() ? verdict(*test.result()) : "not run"));
    }
  }
  return status;
}
