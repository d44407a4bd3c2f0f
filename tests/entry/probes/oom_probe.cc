// Asks for more memory than any machine has, under the runtime start.

#include <cstddef>
#include <new>

#include "entry/runtime_start.h"

namespace {

// Kept in a global so the compiler cannot elide the allocation.
char* volatile g_memory = nullptr;

int program_main() {
  volatile std::size_t size = std::size_t{1} << 62;
  g_memory = new char[size];
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return runtime_start(argc, argv, &program_main); }
