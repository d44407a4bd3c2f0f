#pragma once

// Fixtures: set-up and tear-down around tests.
//
//   #include <runner/fixture.h>
//
// Per test. The fixture is made before each test that names it and destroyed after it;
// the body is a member function of a type derived from it, so it sees its members.
// Set-up and tear-down are the constructor and destructor, and also SetUp() and
// TearDown() when the fixture has them (TearDown runs only after SetUp returned).
//
//   struct Buffer { std::vector<int> items{1, 2, 3}; };
//   TEST_F(Buffer, "buffer::starts_with_three", marks...) { CHECK(items.size() == 3); }
//
// Shared (per suite). runner::shared_fixture<T>() gives the one T of this process, made
// by the first test that asks for it and destroyed when the process's run ends: in a
// run in one process, after its last test; with worker processes, once in each worker
// that runs a test asking for it, destroyed when that worker ends. Tests running on
// several threads share it, so its use must be safe on them.
//
//   struct Database { Database(); ~Database(); };
//   struct WithDatabase { Database& db = runner::shared_fixture<Database>(); };
//   TEST_F(WithDatabase, "db::query") { ... }
//
// Global. GLOBAL_FIXTURE(T) makes a T before the first test of each process that runs
// tests (the harness's own process in a run in one process, else each worker) and
// destroys it when that process's run ends, after the shared fixtures made after it.
//
// Failures. A fixture whose set-up throws or fails a check fails the test it wraps, with
// the reason, and the body does not run; one whose tear-down throws fails it too. A
// shared or global fixture whose set-up failed fails every test that uses it, in that
// process, with the same reason; it is not made again. A throwing destructor must be
// declared noexcept(false). A fixture that crashes a worker fails the test it was made
// for, and the run goes on. What a shared fixture's tear-down throws is written to
// standard error: no test is running then to fail.

#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <runner/detail/constinit.h>
#include <runner/test.h>

namespace runner {
namespace detail {

// Whether the running test has failed so far.
bool current_test_failed();
// Whether the running test has skipped itself (SKIP), and why.
bool current_test_skipped(std::string& reason);
// Ends the running test as skipped, for `reason`.
[[noreturn]] void skip_current_test(const std::string& reason);
// Inside a catch-all in a fixture's set-up: why it failed, as a failure's text.
std::string fixture_exception_text();
// Records in the running test that `what` failed (set-up or tear-down of a fixture).
void fixture_failed(const std::string& what, const std::string& reason);
// Ends the running test after a fixture's set-up failed; its failure is recorded.
[[noreturn]] void end_test_after_failed_set_up();
// The name of a type, demangled.
std::string type_name(const std::type_info& type);
// Has `destroy(state)` called when this process's run ends, in reverse order of calls.
void keep_shared_fixture(void* state, void (*destroy)(void*));

template <class T, class = void>
struct HasSetUp : std::false_type {};
template <class T>
struct HasSetUp<T, std::void_t<decltype(std::declval<T&>().SetUp())>> : std::true_type {};
template <class T, class = void>
struct HasTearDown : std::false_type {};
template <class T>
struct HasTearDown<T, std::void_t<decltype(std::declval<T&>().TearDown())>> : std::true_type {};

// Tears `body` down; a failure of it is recorded and the test goes on to its end.
template <class Body>
void tear_down(Body* body, bool set_up_done, const char* fixture) {
  try {
    if constexpr (HasTearDown<Body>::value) {
      if (set_up_done) body->TearDown();
    }
  } catch (...) {
    fixture_failed(std::string("fixture `") + fixture + "` tear-down", fixture_exception_text());
  }
  try {
    delete body;
  } catch (...) {
    fixture_failed(std::string("fixture `") + fixture + "` destructor", fixture_exception_text());
  }
}

// Runs the body of a TEST_F test between its fixture's set-up and tear-down.
template <class Body>
void run_with_fixture(const char* fixture) {
  const bool failed_before = current_test_failed();
  Body* body = nullptr;
  bool set_up_done = false;
  try {
    body = new Body();
    if constexpr (HasSetUp<Body>::value) body->SetUp();
    set_up_done = true;
  } catch (...) {
    // SKIP in a set-up ends the test as skipped, as it does in the body.
    std::string skipped;
    if (current_test_skipped(skipped)) {
      if (body != nullptr) tear_down(body, false, fixture);
      throw;
    }
    const std::string reason = fixture_exception_text();
    if (body != nullptr) tear_down(body, false, fixture);
    fixture_failed(std::string("fixture `") + fixture + "` set-up", reason);
    end_test_after_failed_set_up();
  }
  if (!failed_before && current_test_failed()) {
    tear_down(body, set_up_done, fixture);
    fixture_failed(std::string("fixture `") + fixture + "` set-up", "a check failed");
    end_test_after_failed_set_up();
  }
  try {
    body->runner_fixture_body();
  } catch (...) {
    tear_down(body, true, fixture);
    throw;
  }
  tear_down(body, true, fixture);
}

template <class T>
struct SharedFixture {
  std::mutex mutex;
  T* object = nullptr;
  bool failed = false;
  bool skipped = false;  // its set-up skipped: so does every test that uses it
  std::string reason;

  static void destroy(void* state) {
    auto& self = *static_cast<SharedFixture*>(state);
    T* object = std::exchange(self.object, nullptr);
    try {
      delete object;
    } catch (...) {
      fixture_failed("shared fixture `" + type_name(typeid(T)) + "` tear-down", fixture_exception_text());
    }
  }
};

}  // namespace detail

// The one T of this process, made on first use (see above).
template <class T>
T& shared_fixture() {
  static detail::SharedFixture<T> state;
  const std::lock_guard<std::mutex> lock(state.mutex);
  if (state.object == nullptr && !state.failed && !state.skipped) {
    const bool failed_before = detail::current_test_failed();
    try {
      state.object = new T();
      detail::keep_shared_fixture(&state, &detail::SharedFixture<T>::destroy);
    } catch (...) {
      if (detail::current_test_skipped(state.reason)) {
        state.skipped = true;
      } else {
        state.failed = true;
        state.reason = detail::fixture_exception_text();
      }
    }
    if (!state.failed && !failed_before && detail::current_test_failed()) {
      // Kept for tear-down all the same: it was made.
      state.failed = true;
      state.reason = "a check failed";
    }
  }
  if (state.skipped) detail::skip_current_test(state.reason);
  if (state.failed) {
    detail::fixture_failed("shared fixture `" + detail::type_name(typeid(T)) + "` set-up", state.reason);
    detail::end_test_after_failed_set_up();
  }
  return *state.object;
}

namespace detail {

// One GLOBAL_FIXTURE, as it lies in the program's "runner_globals" section.
struct alignas(16) GlobalFixtureDescriptor {
  void (*acquire)();
  const char* name;
};
static_assert(sizeof(GlobalFixtureDescriptor) == 16);

template <class T>
void acquire_global() {
  shared_fixture<T>();
}

}  // namespace detail
}  // namespace runner

#define RUNNER_DETAIL_TEST_F(id, fixture, ...)                                        \
  namespace {                                                                        \
  struct RUNNER_DETAIL_CAT(id, _body) final : fixture {                              \
    void runner_fixture_body();                                                      \
  };                                                                                 \
  }                                                                                  \
  RUNNER_DETAIL_TEST(id, __VA_ARGS__) {                                              \
    ::runner::detail::run_with_fixture<RUNNER_DETAIL_CAT(id, _body)>(#fixture);      \
  }                                                                                  \
  void RUNNER_DETAIL_CAT(id, _body)::runner_fixture_body()

// TEST_F(Fixture, "name", marks...) { body using Fixture's members }
#define RUNNER_TEST_F(fixture, ...) \
  RUNNER_DETAIL_TEST_F(RUNNER_DETAIL_CAT(runner_test_f_, __COUNTER__), fixture, __VA_ARGS__)

// GLOBAL_FIXTURE(Type): a Type around every process's run of tests.
#define RUNNER_GLOBAL_FIXTURE(type)                                                            \
  [[gnu::used, gnu::retain, gnu::section("runner_globals")]] static RUNNER_DETAIL_CONSTINIT const            \
      ::runner::detail::GlobalFixtureDescriptor RUNNER_DETAIL_CAT(runner_global_, __COUNTER__){ \
          &::runner::detail::acquire_global<type>, #type}

#ifndef RUNNER_NO_SHORT_MACROS
#define TEST_F(fixture, ...) RUNNER_TEST_F(fixture, __VA_ARGS__)
#define GLOBAL_FIXTURE(type) RUNNER_GLOBAL_FIXTURE(type)
#endif
