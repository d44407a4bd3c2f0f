#pragma once

// Tests, fixtures and environments of <gtest/gtest.h>, registered with the harness: each
// TEST and TEST_F is a constant record in the program, read when the harness reads its
// tests, named "Suite.Name".

#include <cstdint>
#include <string>
#include <type_traits>

#include <runner/compat/gtest/internal/assertions.h>
#include <runner/context.h>
#include <runner/detail/registration.h>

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

// One TEST or TEST_F, as it lies in the program's "runner_gtest_tests" section: where its
// names, its file, its maker and its fixture's hooks are, each as a distance from the field
// that holds it (0 for no hooks: those of ::testing::Test, which do nothing). The
// assembler works the distances out where it can (see GTEST_RUNNER_DESCRIPTOR_), so the
// loader writes none of them at start. Sixteen bytes aligned to four: no gaps.
struct TestDescriptor {
  std::int32_t names_at = 0;  // "Suite.Name\0Line": the name as the harness shows it
  std::int32_t file_at = 0;
  std::int32_t make_at = 0;
  std::int32_t hooks_at = 0;

  const char* names() const { return reinterpret_cast<const char*>(::runner::detail::address_from(names_at)); }
  const char* file() const { return reinterpret_cast<const char*>(::runner::detail::address_from(file_at)); }
  Test* (*make() const)() { return reinterpret_cast<Test* (*)()>(::runner::detail::address_from(make_at)); }
  const SuiteHooks* hooks() const {
    return hooks_at == 0 ? nullptr : reinterpret_cast<const SuiteHooks*>(::runner::detail::address_from(hooks_at));
  }

  // Sets the distances from where this descriptor lies, for one set when the program
  // starts: it must not move after, and lie within 2 GB of all four, as in one program.
  void point_at(const char* names, const char* file, Test* (*make)(), const SuiteHooks* hooks) {
    using ::runner::detail::distance_to;
    names_at = distance_to(reinterpret_cast<std::uintptr_t>(names), names_at);
    file_at = distance_to(reinterpret_cast<std::uintptr_t>(file), file_at);
    make_at = distance_to(reinterpret_cast<std::uintptr_t>(make), make_at);
    hooks_at = hooks == nullptr ? 0 : distance_to(reinterpret_cast<std::uintptr_t>(hooks), hooks_at);
  }
};
static_assert(sizeof(TestDescriptor) == 16 && alignof(TestDescriptor) == 4);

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
  static constexpr const ::testing::internal::SuiteHooks* gtest_runner_hooks_##suite##_##name##_ =          \
      ::testing::internal::hooks_record<parent>();                                                        \
  GTEST_RUNNER_DESCRIPTOR_(gtest_runner_##suite##_##name##_, #suite "." #name "\0" GTEST_RUNNER_LINE_TEXT_(__LINE__), \
                           &::testing::internal::make_test<GTEST_TEST_CLASS_NAME_(suite, name)>,           \
                           gtest_runner_hooks_##suite##_##name##_, (std::is_same_v<parent, ::testing::Test>)); \
  void GTEST_TEST_CLASS_NAME_(suite, name)::TestBody()

// The descriptor of a TEST or TEST_F, named after `id`; `plain` when its fixture is
// ::testing::Test and `hooks` null (a type tells it: a sanitizer keeps a comparison of an
// address with null from being a constant). In an x86-64 program that is not
// a shared library the assembler writes it, from a function never called that has a
// section of its own and no coverage counters (the maker and the hooks are weak symbols,
// which a shared library may not refer to by distance). Elsewhere, or with
// RUNNER_DETAIL_DESCRIPTORS_AT_START defined, each is set when the program starts, in a
// writable section and aligned to exactly four.
#if defined(__x86_64__) && (defined(__PIE__) || !defined(__PIC__)) && !defined(RUNNER_DETAIL_DESCRIPTORS_AT_START)
#define GTEST_RUNNER_DESCRIPTOR_(id, names, make, hooks, plain)                                            \
  [[gnu::used, gnu::cold, gnu::no_profile_instrument_function,                                           \
    gnu::section("runner_descriptor_code")]] static void id() {                                          \
    if constexpr (plain) {                                                                               \
      __asm__(".pushsection runner_gtest_tests,\"aR\"\n\t.balign 4\n\t.long %c0 - .\n\t.long %c1 - .\n\t"   \
              ".long %c2 - .\n\t.long 0\n\t.popsection"                                                 \
              :                                                                                          \
              : "i"(names), "i"(__FILE__), "i"(make));                                                   \
    } else {                                                                                             \
      __asm__(".pushsection runner_gtest_tests,\"aR\"\n\t.balign 4\n\t.long %c0 - .\n\t.long %c1 - .\n\t"   \
              ".long %c2 - .\n\t.long %c3 - .\n\t.popsection"                                           \
              :                                                                                          \
              : "i"(names), "i"(__FILE__), "i"(make), "i"(hooks));                                       \
    }                                                                                                    \
  }                                                                                                      \
  static_assert(true)
#else
#define GTEST_RUNNER_DESCRIPTOR_(id, names, make, hooks, plain)                                            \
  [[gnu::used, gnu::retain, gnu::section("runner_gtest_tests")]] alignas(4) static ::testing::internal::TestDescriptor id; \
  [[maybe_unused]] static const bool id##placed_ = (id.point_at(names, __FILE__, make, hooks), true)
#endif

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
