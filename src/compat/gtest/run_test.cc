// How a GoogleTest-style test runs under the harness: its suite's and the environments'
// set-up once in each process, then SetUp, the body and TearDown, as GoogleTest orders
// them; and where the tests come from when the harness reads them.

#include <gtest/gtest.h>
#include <runner/failure.h>
#include <runner/fixture.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "compat/gtest/test_state.h"
#include "entry/test_registry.h"
#include "exec/test_context.h"

using TestDescriptor = testing::internal::TestDescriptor;

extern "C" {
extern const TestDescriptor __start_runner_gtest_tests[] __attribute__((weak));
extern const TestDescriptor __stop_runner_gtest_tests[] __attribute__((weak));
}

namespace testing {
namespace internal {
namespace {

// Whose property RecordProperty records: GoogleTest keeps the environments' for the
// program and the suite hooks' for the suite. The running test's result carries them all.
enum class PropertyScope { Program, Suite, Test };
thread_local PropertyScope property_scope = PropertyScope::Test;

class InScope {
 public:
  explicit InScope(PropertyScope scope) : outer_(property_scope) { property_scope = scope; }
  ~InScope() { property_scope = outer_; }
  InScope(const InScope&) = delete;
  InScope& operator=(const InScope&) = delete;

 private:
  PropertyScope outer_;
};

std::vector<std::unique_ptr<Environment>>& environments() {
  static std::vector<std::unique_ptr<Environment>> list;
  return list;
}

// The environments, set up when the first test of a process needs them.
struct Environments {
  Environments() {
    const InScope scope(PropertyScope::Program);
    for (const auto& environment : environments()) environment->SetUp();
  }
  ~Environments() noexcept(false) {
    for (auto it = environments().rbegin(); it != environments().rend(); ++it) (*it)->TearDown();
  }
};

// One suite's SetUpTestSuite, once in each process, and its TearDownTestSuite when the
// process's run ends.
struct Suite {
  SuiteHooks hooks;
  ~Suite() noexcept(false) {
    for (void (*tear_down)() : hooks.tear_down) tear_down();
  }
};

// A suite is told by its hooks: each test of it has a record of its own.
using SuiteKey = std::array<void (*)(), 4>;

void set_up_suite(const SuiteHooks& hooks) {
  static const SuiteHooks plain = hooks_of<Test>();
  if (std::equal(std::begin(hooks.set_up), std::end(hooks.set_up), std::begin(plain.set_up)) &&
      std::equal(std::begin(hooks.tear_down), std::end(hooks.tear_down), std::begin(plain.tear_down))) {
    return;
  }
  static std::mutex mutex;
  static std::set<SuiteKey> done;
  const std::lock_guard<std::mutex> lock(mutex);
  if (!done.insert({hooks.set_up[0], hooks.set_up[1], hooks.tear_down[0], hooks.tear_down[1]}).second) return;
  {
    const InScope scope(PropertyScope::Suite);
    for (void (*set_up)() : hooks.set_up) set_up();
  }
  auto* suite = new Suite{hooks};
  ::runner::detail::keep_shared_fixture(suite, [](void* state) { delete static_cast<Suite*>(state); });
}

// An exception out of one of the test's parts fails it, and the test goes on to its
// tear-down, as in GoogleTest; the harness's own way out of a test passes.
template <class Part>
void guarded(Part&& part, const char* where) {
  try {
    part();
  } catch (...) {
    ::runner::detail::pass_on_test_end();
    test_state().fatal = true;
    const std::string text = ::runner::detail::current_exception_text() + " thrown in " + where;
    note_part(TestPartResult::kFatalFailure, nullptr, 0, text);
    ::runner::report_failure(text, nullptr, 0);
  }
}

std::deque<std::string>& kept_texts() {
  static std::deque<std::string> texts;
  return texts;
}

std::vector<::runner::detail::DynamicTest>& made_tests() {
  static std::vector<::runner::detail::DynamicTest> tests;
  return tests;
}

std::set<std::string>& allowed_uninstantiated() {
  static std::set<std::string> suites;
  return suites;
}

bool disabled(const char* name) { return std::strncmp(name, "DISABLED_", 9) == 0; }

// A TEST's entry or a parameterised test's record: ignored when its suite or its name
// says so.
template <class Made>
void mark_if_disabled(Made& test, const char* suite, const char* name) {
  if (disabled(suite) || disabled(name)) {
    test.ignored = true;
    test.ignore_reason = "disabled";
  }
}

// Every TEST and TEST_F: its record is the case the harness hands it.
void run_registered() {
  const auto* test = static_cast<const TestDescriptor*>(::runner::detail::current_case());
  static const SuiteHooks plain = hooks_of<Test>();
  const SuiteHooks* const hooks = test->hooks();
  run_test(test->make(), hooks == nullptr ? plain : *hooks);
}

// TEST and TEST_F from the program's section, as entries of the harness's own: their
// names are viewed where the records hold them, and no record of a dynamic test is made.
void add_tests(std::vector<TestEntry>& tests, std::size_t room) {
  const TestDescriptor* const begin = __start_runner_gtest_tests;
  const std::size_t count = begin == nullptr ? 0 : static_cast<std::size_t>(__stop_runner_gtest_tests - begin);
  tests.reserve(tests.size() + count + room);
  for (const TestDescriptor* test = begin; test != begin + count; ++test) {
    TestEntry& made = tests.emplace_back();
    const std::string_view full = test->names();
    // A suite is an identifier: its name ends at the first dot.
    const std::string_view suite = full.substr(0, full.find('.'));
    const char* const name = full.data() + suite.size() + 1;
    made.name = full;
    made.file = test->file();
    made.line = static_cast<std::uint32_t>(std::strtoul(full.data() + full.size() + 1, nullptr, 10));
    made.test_body = &run_registered;
    made.parameter = test;
    made.junit_class = suite;
    mark_if_disabled(made, suite.data(), name);
  }
}

// The tests made at start: parameterised and typed ones.
void add_made_tests(std::vector<::runner::detail::DynamicTest>& tests) {
  for (auto& test : made_tests()) tests.push_back(test);
  made_tests().clear();
}

const bool added = [] {
  add_entry_source(&add_tests);
  ::runner::detail::add_dynamic_test_source(&add_made_tests);
  return true;
}();

}  // namespace

void run_test(Test* (*make)(), const SuiteHooks& hooks) {
  test_state() = TestState{};
  static_cast<void>(added);
  TestObserver* const observer = test_observer;
  if (observer != nullptr) observer->test_start();
  if (!environments().empty()) ::runner::shared_fixture<Environments>();
  set_up_suite(hooks);
  std::unique_ptr<Test> test;
  guarded([&] { test.reset(make()); }, "the test fixture's constructor");
  if (test != nullptr) {
    guarded([&] { TestAccess::set_up(*test); }, "SetUp()");
    if (!test_state().fatal && !test_state().skipped) guarded([&] { TestAccess::body(*test); }, "the test body");
    guarded([&] { TestAccess::tear_down(*test); }, "TearDown()");
    guarded([&] { test.reset(); }, "the test fixture's destructor");
  }
  if (observer != nullptr) observer->test_end();
  const TestState& state = test_state();
  if (state.skipped) ::runner::detail::skip_test(state.skip_file, static_cast<unsigned>(state.skip_line), state.skip_reason);
}

void mark_disabled(::runner::detail::DynamicTest& test, const char* suite, const char* name) {
  mark_if_disabled(test, suite, name);
}

bool allow_uninstantiated(const char* suite) { return allowed_uninstantiated().insert(suite).second; }
bool uninstantiated_allowed(const char* suite) { return allowed_uninstantiated().count(suite) != 0; }

::runner::detail::DynamicTest uninstantiated(const char* suite, const char* file, unsigned line) {
  const std::string name = suite;
  const std::string& message = kept_texts().emplace_back(
      "Parameterized test suite " + name +
      " is defined via TEST_P, but never instantiated. None of the test cases will run. Either no "
      "INSTANTIATE_TEST_SUITE_P is provided or the only ones provided expand to nothing.\n\n"
      "Ideally, TEST_P definitions should only ever be included as part of binaries that intend to use them. "
      "(As opposed to, for example, being placed in a library that may be linked in to get other utilities.)\n\n"
      "To suppress this error for this test suite, insert the following line (in a non-header) in the namespace "
      "it is defined in:\n\nGTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(" +
      name + ");");
  ::runner::detail::DynamicTest test;
  test.name = keep("GoogleTestVerification.UninstantiatedParameterizedTestSuite<" + name + ">");
  test.file = file;
  test.line = line;
  test.parameter = &message;
  test.junit_class = "GoogleTestVerification";
  test.body = [] {
    const auto* text = static_cast<const std::string*>(::runner::detail::current_case());
    ::runner::report_failure(*text, nullptr, 0);
  };
  return test;
}

void add_test(::runner::detail::DynamicTest test) { made_tests().push_back(std::move(test)); }

void add_typed_test(const std::string& suite, const char* name, const char* file, unsigned line, void (*body)()) {
  ::runner::detail::DynamicTest test;
  test.name = keep(suite + "." + name);
  test.file = file;
  test.line = line;
  test.body = body;
  test.junit_class = keep(suite);
  mark_disabled(test, suite.c_str(), name);
  add_test(std::move(test));
}

std::vector<std::string> split_names(const char* names) {
  std::vector<std::string> split;
  std::string current;
  for (const char* c = names;; ++c) {
    if (*c == ',' || *c == '\0') {
      split.push_back(current);
      current.clear();
      if (*c == '\0') break;
    } else if (*c != ' ' && *c != '\t' && *c != '\n') {
      current += *c;
    }
  }
  return split;
}

const char* keep(const std::string& text) { return kept_texts().emplace_back(text).c_str(); }

}  // namespace internal

bool Test::HasFatalFailure() { return internal::test_state().fatal; }
bool Test::HasNonfatalFailure() { return internal::test_state().nonfatal; }
bool Test::HasFailure() { return ::runner::detail::current_test_failed(); }
bool Test::IsSkipped() { return internal::test_state().skipped; }

void Test::RecordProperty(const std::string& key, const std::string& value) {
  TestContext* test = TestContext::current();
  if (test == nullptr) return;  // after the process's last test: no result to carry it
  const std::string_view name = test->test().name;
  std::string qualified;
  switch (internal::property_scope) {
    case internal::PropertyScope::Program: qualified = key; break;
    case internal::PropertyScope::Suite: qualified = std::string(test->test().junit_class) + "." + key; break;
    case internal::PropertyScope::Test: qualified = std::string(name) + "." + key; break;
  }
  test->add_property(std::move(qualified), value);
}

Environment* AddGlobalTestEnvironment(Environment* environment) {
  internal::environments().emplace_back(environment);
  return environment;
}

}  // namespace testing
