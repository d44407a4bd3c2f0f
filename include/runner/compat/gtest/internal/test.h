#pragma once

// Tests, fixtures and environments of <gtest/gtest.h>, registered with the harness: each
// TEST and TEST_F is a constant record in the program, read when the harness reads its
// tests, named "Suite.Name".

#include <cstdint>
#include <string>
#include <type_traits>

#include <runner/compat/gtest/internal/assertions.h>
#include <runner/context.h>

namespace testing {
namespace internal {
struct TestAccess;
}

class Test {
 public:
  virtual ~Test() = default;

  // Per suite, once in each process that runs one of the suite's tests, before the
  // first of them; torn down when that process's run ends.
  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}
  static void SetUpTestCase() {}
  static void TearDownTestCase() {}

  static bool HasFatalFailure();
  static bool HasNonfatalFailure();
  static bool HasFailure();
  static bool IsSkipped();

  // Kept with the test's result: JUnit reports list it among the test's properties.
  static void RecordProperty(const std::string& key, const std::string& value);
  static void RecordProperty(const std::string& key, long long value) { RecordProperty(key, std::to_string(value)); }

 protected:
  Test() = default;
  virtual void SetUp() {}
  virtual void TearDown() {}

 private:
  virtual void TestBody() = 0;
  friend struct internal::TestAccess;
};

// Set up before the first test of each process that runs tests, torn down after its last.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual void SetUp() {}
  virtual void TearDown() {}
};

// Takes ownership.
Environment* AddGlobalTestEnvironment(Environment* environment);

void InitGoogleTest(int* argc, char** argv);
void InitGoogleTest();

namespace internal {

struct TestAccess {
  static void set_up(Test& test) { test.SetUp(); }
  static void body(Test& test) { test.TestBody(); }
  static void tear_down(Test& test) { test.TearDown(); }
};

// A suite's set-up and tear-down, with those of ::testing::Test left out.
struct SuiteHooks {
  void (*set_up[2])();
  void (*tear_down[2])();
};

// Derived from the fixture, as a test is, so that protected hooks may be named.
template <class T>
struct HookResolver : T {
  static constexpr SuiteHooks hooks() {
    return {{&HookResolver::SetUpTestCase, &HookResolver::SetUpTestSuite},
            {&HookResolver::TearDownTestSuite, &HookResolver::TearDownTestCase}};
  }
};

template <class T>
constexpr SuiteHooks hooks_of() {
  return HookResolver<T>::hooks();
}

// Runs one test object through its suite's set-up, SetUp, the body and TearDown.
void run_test(Test* (*make)(), const SuiteHooks& hooks);

template <class T>
Test* make_test() {
  return new T();
}

// One record per fixture, not per test: each would cost every process that loads the
// program its relocations.
template <class Fixture>
inline constexpr SuiteHooks suite_hooks = hooks_of<Fixture>();

// A test's hooks are its fixture's, which it does not redeclare.
template <class T, class Fixture = T>
void run() {
  run_test(&make_test<T>, suite_hooks<Fixture>);
}

// One TEST or TEST_F, as it lies in the program's "runner_gtest_tests" section. Every
// process of a run relocates each record, and all of them run through one function: 32
// bytes, and three pointers for a TEST as for a native test.
struct alignas(32) TestDescriptor {
  // "Suite.Name\0Line": the test's name as the harness shows it, read where it lies.
  const char* names;
  const char* file;
  Test* (*make)();
  const SuiteHooks* hooks;  // nullptr: those of ::testing::Test, which do nothing
};
static_assert(sizeof(TestDescriptor) == 32);

// The records name no code of the library: each file of tests links in the part that
// reads them with this one pointer.
[[maybe_unused, gnu::used]] static void (*const link_test_reader)(Test* (*)(), const SuiteHooks&) = &run_test;

template <class Fixture>
constexpr const SuiteHooks* hooks_record() {
  if constexpr (std::is_same_v<Fixture, Test>) {
    return nullptr;
  } else {
    return &suite_hooks<Fixture>;
  }
}

}  // namespace internal
}  // namespace testing

#define GTEST_TEST_CLASS_NAME_(suite, name) suite##_##name##_Test

#define GTEST_RUNNER_LINE_TEXT_(x) GTEST_RUNNER_LINE_TEXT_OF_(x)
#define GTEST_RUNNER_LINE_TEXT_OF_(x) #x

#define GTEST_RUNNER_TEST_(suite, name, parent)                                                             \
  static_assert(sizeof(#suite) > 1 && sizeof(#name) > 1, "a test needs a suite name and a test name");   \
  class GTEST_TEST_CLASS_NAME_(suite, name) : public parent {                                             \
   public:                                                                                                \
    GTEST_TEST_CLASS_NAME_(suite, name)() = default;                                                      \
                                                                                                          \
   private:                                                                                               \
    void TestBody() override;                                                                             \
  };                                                                                                      \
  [[gnu::used, gnu::retain, gnu::section("runner_gtest_tests")]] static constexpr ::testing::internal::TestDescriptor \
      gtest_runner_##suite##_##name##_{#suite "." #name "\0" GTEST_RUNNER_LINE_TEXT_(__LINE__), __FILE__,            \
                                       &::testing::internal::make_test<GTEST_TEST_CLASS_NAME_(suite, name)>, \
                                       ::testing::internal::hooks_record<parent>()};                       \
  void GTEST_TEST_CLASS_NAME_(suite, name)::TestBody()

#define GTEST_TEST(suite, name) GTEST_RUNNER_TEST_(suite, name, ::testing::Test)
#ifndef GTEST_DONT_DEFINE_TEST
#define TEST(suite, name) GTEST_TEST(suite, name)
#endif
#define GTEST_TEST_F(fixture, name) GTEST_RUNNER_TEST_(fixture, name, fixture)
#ifndef GTEST_DONT_DEFINE_TEST_F
#define TEST_F(fixture, name) GTEST_TEST_F(fixture, name)
#endif

#define FRIEND_TEST(suite, name) friend class GTEST_TEST_CLASS_NAME_(suite, name)

// The harness's SCOPED_TRACE: shown with each failure while in scope.
#define SCOPED_TRACE(message) RUNNER_SCOPED_TRACE(message)
