#pragma once

// The layer's side of GoogleTest's reflection and listeners: the program's tests as
// UnitTest shows them, built from the harness's registry once, and the run's results
// kept in them as the report takes each.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace testing::internal {

struct Model {
  std::vector<std::unique_ptr<TestSuite>> suites;  // in the harness's name order
  std::vector<std::unique_ptr<TestInfo>> tests;
  std::unordered_map<std::string_view, TestInfo*> by_name;  // the harness's "Suite.Name"
  TestResult ad_hoc;  // what failed outside any test: the run itself
  TimeInMillis start = 0;
  TimeInMillis elapsed = 0;
};

// What the public classes keep private, for the layer.
struct Reflection {
  // Built on first use, in the program's own process before a run forks its workers.
  static Model& model();
  // The test running on this thread, or null.
  static TestInfo* running();
  static TestSuite* suite_of(const TestInfo& test);

  static TestResult& result(const TestInfo& test) { return test.result_; }
  static std::vector<TestPartResult>& parts(TestResult& result) { return result.parts_; }
  static void set_elapsed(TestResult& result, TimeInMillis elapsed) { result.elapsed_time_ = elapsed; }
  static void set_start(TestResult& result, TimeInMillis start) { result.start_timestamp_ = start; }
  static void clear(TestResult& result) {
    result.parts_.clear();
    result.properties_.clear();
    result.elapsed_time_ = 0;
    result.start_timestamp_ = 0;
  }
  static std::vector<TestProperty>& properties(TestResult& result) { return result.properties_; }
  static std::string full_name(const TestInfo& test) { return test.suite_ + "." + test.name_; }
  static bool disabled(const TestInfo& test) { return test.disabled_; }
  static void planned(TestInfo& test, bool reportable, bool should_run) {
    test.reportable_ = reportable;
    test.should_run_ = should_run;
  }
  static const std::vector<TestEventListener*>& listeners(const UnitTest& unit_test) {
    return unit_test.listeners_.listeners_;
  }

  static std::unique_ptr<TestSuite> make_suite(std::string name);
  static std::unique_ptr<TestInfo> make_test(TestSuite& suite, std::string name, const char* file, int line,
                                             bool disabled);
};

TimeInMillis now_in_millis();

}  // namespace testing::internal
