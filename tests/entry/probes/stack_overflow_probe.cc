// Runs off the end of the main thread's stack under the runtime start.

#include "entry/runtime_start.h"

namespace {

// Deep enough to exhaust any stack, yet finite so the compiler does not reject it.
volatile long g_limit = 1L << 40;

int descend(long depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth >= g_limit) return frame[0];
  return descend(depth + 1) + frame[0];
}

int program_main() { return descend(0) ? 1 : 0; }

}  // namespace

int main(int argc, char** argv) { return runtime_start(argc, argv, &program_main); }
