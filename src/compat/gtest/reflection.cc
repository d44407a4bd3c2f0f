// UnitTest, TestSuite, TestInfo and TestResult over the harness: the program's tests from
// its registry, grouped by suite, and each one's result as the run's report took it, in
// the process that started the run; in the process that runs a test, what it has come to.

#include "compat/gtest/reflection.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "common/test_entry.h"
#include "common/test_result.h"
#include "compat/gtest/flags.h"
#include "compat/gtest/listeners.h"
#include "compat/gtest/test_state.h"
#include "entry/open_report.h"
#include "entry/test_registry.h"
#include "exec/test_context.h"

namespace testing {
namespace internal {
namespace {

// The suite is the entry's junit_class when it has one, otherwise all that precedes the last "::",
// so "a::b::c" gives "a::b" and a name without "::" gives an empty suite. The result is a view
// into the entry's own text, not a copy.
std::string_view suite_of_entry(const TestEntry& entry) {
  if (!entry.junit_class.empty()) return entry.junit_class;
  const std::size_t colons = entry.name.rfind("::");
  return colons == std::string_view::npos ? std::string_view() : entry.name.substr(0, colons);
}

// The prefix counts at the start of the test's name or of the suite's last segment:
// "Inst/DISABLED_Shape" is disabled by its suite, while "DISABLED_Inst/Shape" is not, since only
// "Shape" is looked at after the slash.
bool is_disabled(std::string_view suite, std::string_view name) {
  const auto disabled = [](std::string_view part) { return part.starts_with("DISABLED_"); };
  const std::size_t slash = suite.rfind('/');
  return disabled(name) || disabled(slash == std::string_view::npos ? suite : suite.substr(slash + 1));
}

// Both vectors hold owning pointers, so the raw TestSuite and TestInfo pointers handed around here
// stay valid while the vectors grow. The keys of by_name are views of the registry's names, which
// must therefore outlive the model.
void build(Model& built) {
  std::unordered_map<std::string_view, TestSuite*> suites;
  for (const TestEntry& entry : registered_tests()) {
    const std::string_view suite_name = suite_of_entry(entry);
    std::string_view name = entry.name;
    if (!suite_name.empty() && name.size() > suite_name.size()) name.remove_prefix(suite_name.size() + 1);
    // The lookup creates a null slot for a suite seen for the first time, and the reference lets
    // the next line fill it. Tests of one suite that are apart in the registry still end up in one
    // TestSuite.
    TestSuite*& suite = suites[suite_name];
    if (suite == nullptr) suite = built.suites.emplace_back(Reflection::make_suite(std::string(suite_name))).get();
    TestInfo& test = *built.tests.emplace_back(Reflection::make_test(
        *suite, std::string(name), entry.file.data(), static_cast<int>(entry.line), is_disabled(suite_name, name)));
    // emplace keeps the first entry for a name, so a second test with the same full name would be
    // listed in tests but never found by name.
    built.by_name.emplace(entry.name, &test);
  }
}

// Integer division drops the remainder: 1,999,999 ns becomes 1 ms.
TimeInMillis to_millis(const Elapsed& elapsed) { return static_cast<TimeInMillis>(elapsed.as_nanoseconds() / 1'000'000); }

// The result the report takes for a test, in the process that started the run: its
// parts one by one stayed in the process that ran it, so a failure is one part holding
// the harness's report of every failure, and a skip one part holding its reason.
void record_result(const PlannedTest& planned, const ::TestResult& result) {
  const auto found = Reflection::model().by_name.find(planned.entry->name);
  if (found == Reflection::model().by_name.end()) return;
  TestInfo& test = *found->second;
  // Held while the kept result is cleared and refilled. It is recursive, so code reached through
  // tell_disabled may take it again on this thread.
  const std::lock_guard<std::recursive_mutex> lock(event_mutex());
  const bool runs = planned.action != TestAction::Ignore;
  // Set before the early return below, so an ignored test is reportable without being due to run,
  // and the counts of passed, failed and skipped tests leave it out.
  Reflection::planned(test, true, runs);
  ::testing::TestResult& kept = Reflection::result(test);
  // A repeated run records into the same TestInfo each round, so the last round's parts and
  // properties would otherwise pile up. The elapsed time is reset here too, and so has to be set
  // afterwards.
  Reflection::clear(kept);
  if (!runs) {
    // Listeners hear only of tests disabled by name; one ignored for another reason is recorded
    // without an event.
    if (Reflection::disabled(test)) tell_disabled(test);
    return;
  }
  Reflection::set_elapsed(kept, to_millis(result.exec_time));
  // Failure is checked first and kept as a non-fatal part whatever its origin, so
  // HasFatalFailure() is false for a result recorded here even if the test stopped at a fatal one.
  if (result.failed()) {
    Reflection::parts(kept).emplace_back(TestPartResult::kNonFatalFailure, nullptr, 0, result.message.c_str());
  } else if (result.outcome == TestOutcome::Ignored) {
    Reflection::parts(kept).emplace_back(TestPartResult::kSkip, nullptr, 0, result.message.c_str());
  }
  // Recorded as "Suite.Name.key" for the JUnit report; GoogleTest names them by key.
  const std::string prefix = std::string(planned.entry->name) + ".";
  for (const ::TestProperty& property : result.properties) {
    std::string_view key = property.name;
    // For the test "Math.Adds", "Math.Adds.size" becomes "size". A key recorded for the suite,
    // such as "Math.size", lacks the full prefix and is kept whole.
    if (key.starts_with(prefix)) key.remove_prefix(prefix.size());
    Reflection::properties(kept).emplace_back(std::string(key), property.value);
  }
}

// A part of the running test's result; outside any test, the run's own.
void record_part(TestPartResult::Type type, const char* file, int line, const std::string& message) {
  const TestPartResult part(type, file, line, message.c_str());
  if (TestContext::current() != nullptr) {
    test_state().parts.push_back(part);
  } else {
    Reflection::parts(Reflection::model().ad_hoc).push_back(part);
  }
  // Told only after the part is stored, so a listener that asks for the current result already
  // finds it there.
  tell_part(part);
}

// The first call fixes the value, and later changes of directory do not alter it. getcwd allocates
// the buffer when given null, hence the free; if it fails, the directory is an empty string.
const std::string& original_directory() {
  static const std::string directory = [] {
    char* path = ::getcwd(nullptr, 0);
    std::string kept = path == nullptr ? std::string() : std::string(path);
    std::free(path);
    return kept;
  }();
  return directory;
}

// Runs during static initialization, so the directory is taken before main can change it and the
// observers are in place before RunAllTests reads run_observer. That pointer starts as a constant
// null, so no later initializer overwrites what is set here.
const bool observing = [] {
  static_cast<void>(original_directory());
  part_observer = &record_part;
  observe_results(&record_result);
  run_observer = &run_events();
  return true;
}();

template <class Count>
int count_tests(const std::vector<TestInfo*>& tests, Count count) {
  return static_cast<int>(std::count_if(tests.begin(), tests.end(), [&](const TestInfo* test) { return count(*test); }));
}

// should_run() is asked first because a test that never ran has no failed part, and its empty
// result must not be taken for a pass.
bool passed(const TestInfo& test) { return test.should_run() && test.result()->Passed(); }
bool failed(const TestInfo& test) { return test.should_run() && test.result()->Failed(); }
bool skipped(const TestInfo& test) { return test.should_run() && test.result()->Skipped(); }

template <class Count>
int count_all(Count count) {
  int total = 0;
  for (const auto& test : Reflection::model().tests) total += count(*test) ? 1 : 0;
  return total;
}

template <class Count>
int count_suites(Count count) {
  int total = 0;
  for (const auto& suite : Reflection::model().suites) total += count(*suite) ? 1 : 0;
  return total;
}

}  // namespace

// The registry is read once, so a test registered after the first call does not appear. build()
// takes the new Model as an argument because calling model() from inside this initializer would
// re-enter it, which is undefined.
Model& Reflection::model() {
  static_cast<void>(observing);
  // Kept to the end: listeners may read it as the program ends.
  static Model* const built = [] {
    auto* model = new Model();
    build(*model);
    return model;
  }();
  return *built;
}

// Goes from this thread's context to the model by the test's full name; null outside a test or for
// a name the model lacks.
TestInfo* Reflection::running() {
  const TestContext* context = TestContext::current();
  if (context == nullptr) return nullptr;
  const auto found = model().by_name.find(context->test().name);
  return found == model().by_name.end() ? nullptr : found->second;
}

// A TestInfo holds its suite's name rather than a pointer, so this is a linear search; build()
// makes one suite per name, so the first match is the only one.
TestSuite* Reflection::suite_of(const TestInfo& test) {
  for (const auto& suite : model().suites) {
    if (suite->name_ == test.suite_) return suite.get();
  }
  return nullptr;
}

std::unique_ptr<TestSuite> Reflection::make_suite(std::string name) {
  std::unique_ptr<TestSuite> suite(new TestSuite());
  suite->name_ = std::move(name);
  return suite;
}

// The suite keeps a plain pointer to the test while the caller gets ownership, so the caller must
// keep the test for as long as the suite is used.
std::unique_ptr<TestInfo> Reflection::make_test(TestSuite& suite, std::string name, const char* file, int line,
                                                bool disabled) {
  std::unique_ptr<TestInfo> test(new TestInfo());
  test->suite_ = suite.name_;
  test->name_ = std::move(name);
  test->file_ = file;
  test->line_ = line;
  test->disabled_ = disabled;
  suite.tests_.push_back(test.get());
  return test;
}

// Wall-clock time since the epoch: 5 s and 250,000,000 ns give 5250. The cast comes before the
// multiplication so that it is done in TimeInMillis.
TimeInMillis now_in_millis() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<TimeInMillis>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace internal

using internal::Reflection;

// A failure outweighs a skip: a test with both kinds of part counts as failed, not skipped.
bool TestResult::Skipped() const {
  return !Failed() && std::any_of(parts_.begin(), parts_.end(), [](const TestPartResult& part) { return part.skipped(); });
}

bool TestResult::Failed() const {
  return std::any_of(parts_.begin(), parts_.end(), [](const TestPartResult& part) { return part.failed(); });
}

bool TestResult::HasFatalFailure() const {
  return std::any_of(parts_.begin(), parts_.end(), [](const TestPartResult& part) { return part.fatally_failed(); });
}

bool TestResult::HasNonfatalFailure() const {
  return std::any_of(parts_.begin(), parts_.end(), [](const TestPartResult& part) { return part.nonfatally_failed(); });
}

// For the running test, each call replaces the stored parts with a fresh copy, so references to
// parts from an earlier call must not be kept. Any other test gives what was last recorded.
const TestResult* TestInfo::result() const {
  // The running test's parts are its thread's until it ends.
  if (Reflection::running() == this) Reflection::parts(result_) = internal::test_state().parts;
  return &result_;
}

bool TestSuite::should_run() const {
  return std::any_of(tests_.begin(), tests_.end(), [](const TestInfo* test) { return test->should_run(); });
}
int TestSuite::successful_test_count() const { return internal::count_tests(tests_, internal::passed); }
int TestSuite::skipped_test_count() const { return internal::count_tests(tests_, internal::skipped); }
int TestSuite::failed_test_count() const { return internal::count_tests(tests_, internal::failed); }
// Counts only disabled tests that a run reported, whereas disabled_test_count() goes by name alone
// and is the same before any run.
int TestSuite::reportable_disabled_test_count() const {
  return internal::count_tests(tests_, [](const TestInfo& test) { return test.is_reportable() && Reflection::disabled(test); });
}
int TestSuite::disabled_test_count() const { return internal::count_tests(tests_, Reflection::disabled); }
int TestSuite::reportable_test_count() const {
  return internal::count_tests(tests_, [](const TestInfo& test) { return test.is_reportable(); });
}
int TestSuite::test_to_run_count() const {
  return internal::count_tests(tests_, [](const TestInfo& test) { return test.should_run(); });
}

// A sum over the tests, so it can exceed the time that passed when tests run in parallel.
TimeInMillis TestSuite::elapsed_time() const {
  TimeInMillis total = 0;
  for (const TestInfo* test : tests_) total += test->result()->elapsed_time();
  return total;
}

// The range is checked before the cast, which would turn a negative index into a huge one.
const TestInfo* TestSuite::GetTestInfo(int i) const {
  return i < 0 || i >= total_test_count() ? nullptr : tests_[static_cast<std::size_t>(i)];
}

UnitTest* UnitTest::GetInstance() {
  static UnitTest* const instance = new UnitTest();  // never destroyed, as listeners run to the end
  return instance;
}

int UnitTest::Run() { return RunAllTests(); }

const char* UnitTest::original_working_dir() const { return internal::original_directory().c_str(); }

const TestSuite* UnitTest::current_test_suite() const {
  const TestInfo* test = current_test_info();
  return test == nullptr ? nullptr : Reflection::suite_of(*test);
}

const TestInfo* UnitTest::current_test_info() const { return Reflection::running(); }

int UnitTest::random_seed() const { return internal::program_flags().random_seed; }

// A suite with no test due to run counts as neither successful nor failed.
int UnitTest::successful_test_suite_count() const {
  return internal::count_suites([](const TestSuite& suite) { return suite.should_run() && suite.Passed(); });
}
int UnitTest::failed_test_suite_count() const {
  return internal::count_suites([](const TestSuite& suite) { return suite.should_run() && suite.Failed(); });
}
int UnitTest::total_test_suite_count() const { return static_cast<int>(Reflection::model().suites.size()); }
int UnitTest::test_suite_to_run_count() const {
  return internal::count_suites([](const TestSuite& suite) { return suite.should_run(); });
}

int UnitTest::successful_test_count() const { return internal::count_all(internal::passed); }
int UnitTest::skipped_test_count() const { return internal::count_all(internal::skipped); }
int UnitTest::failed_test_count() const { return internal::count_all(internal::failed); }
int UnitTest::reportable_disabled_test_count() const {
  return internal::count_all([](const TestInfo& test) { return test.is_reportable() && Reflection::disabled(test); });
}
int UnitTest::disabled_test_count() const { return internal::count_all(Reflection::disabled); }
int UnitTest::reportable_test_count() const {
  return internal::count_all([](const TestInfo& test) { return test.is_reportable(); });
}
int UnitTest::total_test_count() const { return static_cast<int>(Reflection::model().tests.size()); }
int UnitTest::test_to_run_count() const {
  return internal::count_all([](const TestInfo& test) { return test.should_run(); });
}

TimeInMillis UnitTest::start_timestamp() const { return Reflection::model().start; }
// Read from the model as stored, not summed from the tests as a suite's is; zero until it is set.
TimeInMillis UnitTest::elapsed_time() const { return Reflection::model().elapsed; }

// A failure outside any test fails the program even when every suite passed.
bool UnitTest::Failed() const { return failed_test_suite_count() > 0 || ad_hoc_test_result().Failed(); }

// The model owns the suite and is never destroyed, so the pointer stays good to the program's end.
const TestSuite* UnitTest::GetTestSuite(int i) const {
  const auto& suites = Reflection::model().suites;
  return i < 0 || i >= total_test_suite_count() ? nullptr : suites[static_cast<std::size_t>(i)].get();
}

const TestResult& UnitTest::ad_hoc_test_result() const { return Reflection::model().ad_hoc; }

TestEventListeners& UnitTest::listeners() { return listeners_; }

}  // namespace testing
