#pragma once

// GoogleTest's event listeners and its reflection of the run: what a program may watch
// and read about its tests. The harness still makes every report; a listener is told
// around each test in the process and on the thread that runs it, and about the run as
// a whole in the program's own process, where the reflection answers from the results
// that came back from the tests' processes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testing {

class UnitTest;
class TestSuite;
class TestInfo;
using TestCase = TestSuite;
using TimeInMillis = std::int64_t;

namespace internal {
struct Reflection;
}

// One assertion's outcome within a test: a failure, a SUCCEED() or a skip.
class TestPartResult {
 public:
  enum Type { kSuccess, kNonFatalFailure, kFatalFailure, kSkip };

  TestPartResult(Type type, const char* file_name, int line_number, const char* message)
      : type_(type), file_name_(file_name == nullptr ? "" : file_name), line_number_(line_number),
        message_(message == nullptr ? "" : message) {}

  Type type() const { return type_; }
  // Null when the part has no place in the source.
  const char* file_name() const { return file_name_.empty() ? nullptr : file_name_.c_str(); }
  int line_number() const { return line_number_; }
  // The message: no stack trace is ever added to it here.
  const char* summary() const { return message_.c_str(); }
  const char* message() const { return message_.c_str(); }
  bool skipped() const { return type_ == kSkip; }
  bool passed() const { return type_ == kSuccess; }
  bool nonfatally_failed() const { return type_ == kNonFatalFailure; }
  bool fatally_failed() const { return type_ == kFatalFailure; }
  bool failed() const { return fatally_failed() || nonfatally_failed(); }

 private:
  Type type_;
  std::string file_name_;
  int line_number_;
  std::string message_;
};

class TestProperty {
 public:
  TestProperty(const std::string& key, const std::string& value) : key_(key), value_(value) {}
  const char* key() const { return key_.c_str(); }
  const char* value() const { return value_.c_str(); }
  void SetValue(const std::string& value) { value_ = value; }

 private:
  std::string key_;
  std::string value_;
};

// A test's parts, properties and time.
class TestResult {
 public:
  TestResult() = default;
  TestResult(const TestResult&) = delete;
  TestResult& operator=(const TestResult&) = delete;

  int total_part_count() const { return static_cast<int>(parts_.size()); }
  int test_property_count() const { return static_cast<int>(properties_.size()); }
  bool Passed() const { return !Skipped() && !Failed(); }
  bool Skipped() const;
  bool Failed() const;
  bool HasFatalFailure() const;
  bool HasNonfatalFailure() const;
  TimeInMillis elapsed_time() const { return elapsed_time_; }
  TimeInMillis start_timestamp() const { return start_timestamp_; }
  const TestPartResult& GetTestPartResult(int i) const { return parts_.at(static_cast<std::size_t>(i)); }
  const TestProperty& GetTestProperty(int i) const { return properties_.at(static_cast<std::size_t>(i)); }

 private:
  friend struct internal::Reflection;
  std::vector<TestPartResult> parts_;
  std::vector<TestProperty> properties_;
  TimeInMillis start_timestamp_ = 0;
  TimeInMillis elapsed_time_ = 0;
};

class TestInfo {
 public:
  TestInfo(const TestInfo&) = delete;
  TestInfo& operator=(const TestInfo&) = delete;

  const char* test_suite_name() const { return suite_.c_str(); }
  const char* test_case_name() const { return test_suite_name(); }
  const char* name() const { return name_.c_str(); }
  // Null: the layer keeps no printed parameter or type name apart from the test's name.
  const char* type_param() const { return nullptr; }
  const char* value_param() const { return nullptr; }
  const char* file() const { return file_.c_str(); }
  int line() const { return line_; }
  bool is_in_another_shard() const { return false; }
  bool should_run() const { return should_run_; }
  bool is_reportable() const { return reportable_; }
  // While the test runs, on its thread: what it has come to so far.
  const TestResult* result() const;

 private:
  friend struct internal::Reflection;
  TestInfo() = default;

  std::string suite_;
  std::string name_;
  std::string file_;
  int line_ = 0;
  bool disabled_ = false;
  bool should_run_ = false;
  bool reportable_ = false;  // in the run's plan, run or not
  mutable TestResult result_;
};

class TestSuite {
 public:
  TestSuite(const TestSuite&) = delete;
  TestSuite& operator=(const TestSuite&) = delete;
  virtual ~TestSuite() = default;

  const char* name() const { return name_.c_str(); }
  const char* type_param() const { return nullptr; }
  bool should_run() const;
  int successful_test_count() const;
  int skipped_test_count() const;
  int failed_test_count() const;
  int reportable_disabled_test_count() const;
  int disabled_test_count() const;
  int reportable_test_count() const;
  int test_to_run_count() const;
  int total_test_count() const { return static_cast<int>(tests_.size()); }
  bool Passed() const { return !Failed(); }
  bool Failed() const { return failed_test_count() > 0; }
  // The sum of its tests' times: they may have run side by side, in several processes.
  TimeInMillis elapsed_time() const;
  TimeInMillis start_timestamp() const { return 0; }
  const TestInfo* GetTestInfo(int i) const;
  const TestResult& ad_hoc_test_result() const { return ad_hoc_; }

 private:
  friend struct internal::Reflection;
  TestSuite() = default;

  std::string name_;
  std::vector<TestInfo*> tests_;
  TestResult ad_hoc_;
};

class TestEventListener {
 public:
  virtual ~TestEventListener() = default;
  virtual void OnTestProgramStart(const UnitTest& unit_test) = 0;
  virtual void OnTestIterationStart(const UnitTest& unit_test, int iteration) = 0;
  virtual void OnEnvironmentsSetUpStart(const UnitTest& unit_test) = 0;
  virtual void OnEnvironmentsSetUpEnd(const UnitTest& unit_test) = 0;
  virtual void OnTestSuiteStart(const TestSuite& /*test_suite*/) {}
  virtual void OnTestCaseStart(const TestCase& /*test_case*/) {}
  virtual void OnTestStart(const TestInfo& test_info) = 0;
  virtual void OnTestDisabled(const TestInfo& /*test_info*/) {}
  virtual void OnTestPartResult(const TestPartResult& test_part_result) = 0;
  virtual void OnTestEnd(const TestInfo& test_info) = 0;
  virtual void OnTestSuiteEnd(const TestSuite& /*test_suite*/) {}
  virtual void OnTestCaseEnd(const TestCase& /*test_case*/) {}
  virtual void OnEnvironmentsTearDownStart(const UnitTest& unit_test) = 0;
  virtual void OnEnvironmentsTearDownEnd(const UnitTest& unit_test) = 0;
  virtual void OnTestIterationEnd(const UnitTest& unit_test, int iteration) = 0;
  virtual void OnTestProgramEnd(const UnitTest& unit_test) = 0;
};

class EmptyTestEventListener : public TestEventListener {
 public:
  void OnTestProgramStart(const UnitTest& /*unit_test*/) override {}
  void OnTestIterationStart(const UnitTest& /*unit_test*/, int /*iteration*/) override {}
  void OnEnvironmentsSetUpStart(const UnitTest& /*unit_test*/) override {}
  void OnEnvironmentsSetUpEnd(const UnitTest& /*unit_test*/) override {}
  void OnTestSuiteStart(const TestSuite& /*test_suite*/) override {}
  void OnTestCaseStart(const TestCase& /*test_case*/) override {}
  void OnTestStart(const TestInfo& /*test_info*/) override {}
  void OnTestDisabled(const TestInfo& /*test_info*/) override {}
  void OnTestPartResult(const TestPartResult& /*test_part_result*/) override {}
  void OnTestEnd(const TestInfo& /*test_info*/) override {}
  void OnTestSuiteEnd(const TestSuite& /*test_suite*/) override {}
  void OnTestCaseEnd(const TestCase& /*test_case*/) override {}
  void OnEnvironmentsTearDownStart(const UnitTest& /*unit_test*/) override {}
  void OnEnvironmentsTearDownEnd(const UnitTest& /*unit_test*/) override {}
  void OnTestIterationEnd(const UnitTest& /*unit_test*/, int /*iteration*/) override {}
  void OnTestProgramEnd(const UnitTest& /*unit_test*/) override {}
};

// The listeners, told in their order of a start and in the reverse order of an end. The
// harness's own report stands for GoogleTest's printers: releasing one gives the caller
// an object to delete, and the report goes on.
class TestEventListeners {
 public:
  TestEventListeners();
  ~TestEventListeners();
  TestEventListeners(const TestEventListeners&) = delete;
  TestEventListeners& operator=(const TestEventListeners&) = delete;

  // Takes ownership.
  void Append(TestEventListener* listener);
  // Gives ownership back; null when `listener` is not in the list.
  TestEventListener* Release(TestEventListener* listener);
  TestEventListener* default_result_printer() const { return default_result_printer_; }
  // Null unless the run writes an XML report.
  TestEventListener* default_xml_generator() const;

 private:
  friend struct internal::Reflection;

  std::vector<TestEventListener*> listeners_;
  TestEventListener* default_result_printer_ = nullptr;
  TestEventListener* default_xml_generator_ = nullptr;
};

// The program's tests and, once a run has ended, its results.
class UnitTest {
 public:
  static UnitTest* GetInstance();
  UnitTest(const UnitTest&) = delete;
  UnitTest& operator=(const UnitTest&) = delete;

  int Run();
  const char* original_working_dir() const;
  const TestSuite* current_test_suite() const;
  const TestCase* current_test_case() const { return current_test_suite(); }
  const TestInfo* current_test_info() const;
  // The seed given with --gtest_random_seed, else 0.
  int random_seed() const;

  int successful_test_suite_count() const;
  int failed_test_suite_count() const;
  int total_test_suite_count() const;
  int test_suite_to_run_count() const;
  int successful_test_case_count() const { return successful_test_suite_count(); }
  int failed_test_case_count() const { return failed_test_suite_count(); }
  int total_test_case_count() const { return total_test_suite_count(); }
  int test_case_to_run_count() const { return test_suite_to_run_count(); }

  int successful_test_count() const;
  int skipped_test_count() const;
  int failed_test_count() const;
  int reportable_disabled_test_count() const;
  int disabled_test_count() const;
  int reportable_test_count() const;
  int total_test_count() const;
  int test_to_run_count() const;

  TimeInMillis start_timestamp() const;
  TimeInMillis elapsed_time() const;
  // Failed when a test failed, or the run itself did (its exit status says so).
  bool Passed() const { return !Failed(); }
  bool Failed() const;
  const TestSuite* GetTestSuite(int i) const;
  const TestCase* GetTestCase(int i) const { return GetTestSuite(i); }
  const TestResult& ad_hoc_test_result() const;
  TestEventListeners& listeners();

 private:
  friend struct internal::Reflection;
  UnitTest() = default;
  ~UnitTest() = default;

  TestEventListeners listeners_;
};

}  // namespace testing
