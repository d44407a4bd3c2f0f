// Tests that end their process in every way a test can. Each runs in a worker process
// of its own, so each fails alone and the run goes on; with --force-run-in-process the
// first of them would end the whole run.

#include <runner/test.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <exception>

namespace {

// Keeps the compiler from seeing through the faults below.
volatile int g_zero = 0;
volatile int g_seven = 7;
int* volatile g_null = nullptr;

// Recurses until the stack runs out; the depth test only keeps the compiler from calling
// the recursion infinite.
int descend(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;
  return descend(depth + 1) + frame[0];
}

}  // namespace

TEST("crash::dereferences_null") {
  printf("printf output before the crash\n");
  *g_null = 1;
}

TEST("crash::aborts") {
  const char text[] = "write(2) output before the abort\n";
  (void)!write(2, text, sizeof text - 1);
  abort();
}

TEST("crash::divides_by_zero") { printf("%d\n", g_seven / g_zero); }

TEST("crash::executes_an_illegal_instruction") { __builtin_trap(); }

TEST("crash::touches_a_truncated_mapping") {
  FILE* file = tmpfile();
  auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0));
  printf("%d\n", page[0]);
}

TEST("crash::overflows_its_stack") { printf("%d\n", descend(0)); }

TEST("crash::calls_exit") {
  puts("buffered by stdio, flushed by exit");
  exit(3);
}

TEST("crash::calls_underscore_exit") { _exit(4); }

TEST("crash::calls_terminate") { std::terminate(); }

TEST("crash::is_killed") { raise(SIGKILL); }
