// exit, quick_exit, _Exit and _exit called by a test of an in-process run would end the
// whole run, with the status the test chose and without a report. Called from a thread
// of such a test, they end the test instead: it fails, naming the call, the run goes on,
// and the calling thread, which can neither return nor unwind through its caller's
// frames (they are compiled for a call that never returns), stops for good. Anywhere
// else (no test on the thread, a worker process, a process the test forked) the process
// ends as asked.

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "api/exit_interposition.h"
#include "exec/test_context.h"

namespace {

using Exit = void (*)(int);

// The functions this file stands in front of, found before any test runs: dlsym may take
// locks that a test holds when it calls exit.
Exit g_exit = nullptr;
Exit g_quick_exit = nullptr;
Exit g_capital_exit = nullptr;
Exit g_underscore_exit = nullptr;

Exit next(Exit& found, const char* name) {
  if (found == nullptr) found = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, name));
  return found;
}

void end_test_instead(const char* function, int status) {
  TestContext* test = TestContext::current();
  if (test == nullptr || !test->end_early(function, status)) return;
  for (;;) ::pause();
}

}  // namespace

extern "C" {

void exit(int status) noexcept {
  end_test_instead("exit", status);
  next(g_exit, "exit")(status);
  __builtin_unreachable();
}

void quick_exit(int status) noexcept {
  end_test_instead("quick_exit", status);
  next(g_quick_exit, "quick_exit")(status);
  __builtin_unreachable();
}

void _Exit(int status) noexcept {
  end_test_instead("_Exit", status);
  next(g_capital_exit, "_Exit")(status);
  __builtin_unreachable();
}

void _exit(int status) {
  end_test_instead("_exit", status);
  next(g_underscore_exit, "_exit")(status);
  __builtin_unreachable();
}

}  // extern "C"

namespace runner::detail {

void end_tests_that_exit() {
  (void)next(g_exit, "exit");
  (void)next(g_quick_exit, "quick_exit");
  (void)next(g_capital_exit, "_Exit");
  (void)next(g_underscore_exit, "_exit");
}

}  // namespace runner::detail
