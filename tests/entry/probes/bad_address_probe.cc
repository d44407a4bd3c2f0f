// Faults on an address far from any stack, under the runtime start.

#include <cstdint>

#include "entry/runtime_start.h"

namespace {

int program_main() {
  volatile std::uintptr_t address = 0x10;
  *reinterpret_cast<volatile int*>(address) = 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return runtime_start(argc, argv, &program_main); }
