// A test program whose listing goes wrong in the way FAULT_<name> says.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main() {
  std::puts("first: test");
#if defined(FAULT_unreadable_line)
  std::puts("not a listing line");
  std::puts("");
  std::puts("2 tests, 0 benchmarks");
#elif defined(FAULT_crash)
  std::fflush(stdout);
  std::fputs("about to crash\n", stderr);
  std::abort();
#elif defined(FAULT_hang)
  std::fflush(stdout);
  ::sleep(60);
#endif
  return 0;
}
