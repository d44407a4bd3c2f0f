// GoogleTest's event listeners over the harness. The run's events come in the program's
// own process, around the harness's run; a test's, in the process and on the thread that
// runs it, before its result is settled, so that a failure a listener raises at its end
// is the test's. A suite starts in each process before the first of its tests there and
// ends when that process's run ends, as its SetUpTestSuite and TearDownTestSuite do.

#include "compat/gtest/listeners.h"

#include <runner/fixture.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/elapsed.h"
#include "compat/gtest/flags.h"
#include "compat/gtest/reflection.h"

namespace testing {
namespace internal {
namespace {

// GoogleTest's printer and XML writer are the harness's report, which no listener
// silences: these stand for them in the list.
class HarnessReport final : public EmptyTestEventListener {};

// A start, in the list's order.
template <class Event>
void tell(Event event) {
  const std::lock_guard<std::recursive_mutex> lock(event_mutex());
  const std::vector<TestEventListener*> listeners = Reflection::listeners(*UnitTest::GetInstance());
  for (TestEventListener* listener : listeners) event(*listener);
}

// An end, in reverse.
template <class Event>
void tell_back(Event event) {
  const std::lock_guard<std::recursive_mutex> lock(event_mutex());
  const std::vector<TestEventListener*> listeners = Reflection::listeners(*UnitTest::GetInstance());
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) event(**it);
}

void end_suite(void* state) {
  const TestSuite& suite = *static_cast<const TestSuite*>(state);
  tell_back([&](TestEventListener& listener) { listener.OnTestSuiteEnd(suite); });
  tell_back([&](TestEventListener& listener) { listener.OnTestCaseEnd(suite); });
}

void start_suite(const TestSuite& suite) {
  static std::set<const TestSuite*> started;  // in this process
  const std::lock_guard<std::recursive_mutex> lock(event_mutex());
  if (!started.insert(&suite).second) return;
  tell([&](TestEventListener& listener) { listener.OnTestSuiteStart(suite); });
  tell([&](TestEventListener& listener) { listener.OnTestCaseStart(suite); });
  ::runner::detail::keep_shared_fixture(const_cast<TestSuite*>(&suite), &end_suite);
}

thread_local std::uint64_t test_started = 0;

class TestEvents final : public TestObserver {
 public:
  void test_start() override {
    TestInfo* test = Reflection::running();
    if (test == nullptr) return;
    test_started = monotonic_nanoseconds();
    TestResult& result = Reflection::result(*test);
    Reflection::clear(result);
    Reflection::set_start(result, now_in_millis());
    if (const TestSuite* suite = Reflection::suite_of(*test)) start_suite(*suite);
    tell([&](TestEventListener& listener) { listener.OnTestStart(*test); });
  }

  void test_end() override {
    TestInfo* test = Reflection::running();
    if (test == nullptr) return;
    Reflection::set_elapsed(Reflection::result(*test),
                            static_cast<TimeInMillis>(elapsed_since(test_started).as_nanoseconds() / 1'000'000));
    tell_back([&](TestEventListener& listener) { listener.OnTestEnd(*test); });
  }
};

TestEvents test_events;

class RunEvents final : public RunObserver {
 public:
  void program_start() override {
    Reflection::model();  // before the run forks its workers, which read it
    tell([](TestEventListener& listener) { listener.OnTestProgramStart(*UnitTest::GetInstance()); });
  }

  void iteration_start(int iteration) override {
    Model& model = Reflection::model();
    for (const auto& test : model.tests) {
      Reflection::planned(*test, false, false);
      Reflection::clear(Reflection::result(*test));
    }
    Reflection::clear(model.ad_hoc);
    model.start = now_in_millis();
    model.elapsed = 0;
    const UnitTest& unit_test = *UnitTest::GetInstance();
    tell([&](TestEventListener& listener) { listener.OnTestIterationStart(unit_test, iteration); });
    tell([&](TestEventListener& listener) { listener.OnEnvironmentsSetUpStart(unit_test); });
    tell_back([&](TestEventListener& listener) { listener.OnEnvironmentsSetUpEnd(unit_test); });
  }

  void iteration_end(int iteration, int status, TimeInMillis elapsed) override {
    Model& model = Reflection::model();
    model.elapsed = elapsed;
    const UnitTest& unit_test = *UnitTest::GetInstance();
    // A run that failed with no failed test to show for it (an I/O error, a fatal
    // error) has failed all the same.
    if (status != 0 && unit_test.failed_test_count() == 0) {
      const std::string message = "the run ended with exit status " + std::to_string(status);
      Reflection::parts(model.ad_hoc).emplace_back(TestPartResult::kFatalFailure, nullptr, 0, message.c_str());
    }
    tell([&](TestEventListener& listener) { listener.OnEnvironmentsTearDownStart(unit_test); });
    tell_back([&](TestEventListener& listener) { listener.OnEnvironmentsTearDownEnd(unit_test); });
    tell_back([&](TestEventListener& listener) { listener.OnTestIterationEnd(unit_test, iteration); });
  }

  void program_end() override {
    tell_back([](TestEventListener& listener) { listener.OnTestProgramEnd(*UnitTest::GetInstance()); });
  }
};

RunEvents run_events_instance;

}  // namespace

// A listener that raises a failure is told of it while it is being told of another event.
std::recursive_mutex& event_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

RunObserver& run_events() { return run_events_instance; }

void tell_part(const TestPartResult& part) {
  if (test_observer == nullptr) return;  // no listener of the program's own
  tell([&](TestEventListener& listener) { listener.OnTestPartResult(part); });
}

void tell_disabled(const TestInfo& test) {
  if (test_observer == nullptr) return;
  tell([&](TestEventListener& listener) { listener.OnTestDisabled(test); });
}

}  // namespace internal

TestEventListeners::TestEventListeners()
    : default_result_printer_(new internal::HarnessReport()), default_xml_generator_(new internal::HarnessReport()) {
  listeners_ = {default_result_printer_, default_xml_generator_};
}

TestEventListeners::~TestEventListeners() {
  for (TestEventListener* listener : listeners_) delete listener;
}

void TestEventListeners::Append(TestEventListener* listener) {
  listeners_.push_back(listener);
  internal::test_observer = &internal::test_events;
}

TestEventListener* TestEventListeners::Release(TestEventListener* listener) {
  const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
  if (found == listeners_.end()) return nullptr;
  listeners_.erase(found);
  if (listener == default_result_printer_) default_result_printer_ = nullptr;
  if (listener == default_xml_generator_) default_xml_generator_ = nullptr;
  const bool own = std::any_of(listeners_.begin(), listeners_.end(), [&](const TestEventListener* kept) {
    return kept != default_result_printer_ && kept != default_xml_generator_;
  });
  internal::test_observer = own ? &internal::test_events : nullptr;
  return listener;
}

TestEventListener* TestEventListeners::default_xml_generator() const {
  return internal::xml_report_requested() ? default_xml_generator_ : nullptr;
}

}  // namespace testing
