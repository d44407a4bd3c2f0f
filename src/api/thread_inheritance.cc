// A thread started while a test runs belongs to that test: its output is captured with
// the test's, its failed checks fail the test, and a failed requirement ends the thread.
// Thread creation is interposed so that this holds for std::thread, std::async and plain
// pthreads alike.

#include <dlfcn.h>
#include <pthread.h>

#include <memory>

#include "api/thread_inheritance.h"
#include "exec/run_test.h"
#include "exec/test_context.h"

namespace {

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct Start {
  void* (*routine)(void*);
  void* argument;
  std::shared_ptr<TestContext> test;
};

// Keeps the test's context alive as long as a thread it started runs.
thread_local std::shared_ptr<TestContext> t_inherited;

void* start_in_test(void* raw) {
  std::unique_ptr<Start> start(static_cast<Start*>(raw));
  t_inherited = std::move(start->test);
  TestContext::set_current(t_inherited.get());
  void* (*routine)(void*) = start->routine;
  void* argument = start->argument;
  start.reset();
  try {
    return routine(argument);
  } catch (const TestAborted&) {
    // A requirement failed on this thread and is already the test's failure; it ends
    // the thread as it ends the test's own. std::thread's entry lets the exception
    // through to here, unwinding the thread's frames as a catch in the test would.
    return nullptr;
  }
}

CreateThread next_create_thread() {
  static const CreateThread next = reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
  return next;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*routine)(void*), void* argument) {
  const CreateThread create = next_create_thread();
  TestContext* test = TestContext::current();
  if (test == nullptr) return create(thread, attributes, routine, argument);
  auto start = std::make_unique<Start>(Start{routine, argument, test->shared_from_this()});
  const int status = create(thread, attributes, &start_in_test, start.get());
  if (status == 0) start.release();
  return status;
}

namespace runner::detail {

void inherit_tests_in_threads() {
  // Resolved before any test can start a thread.
  (void)next_create_thread();
}

}  // namespace runner::detail
