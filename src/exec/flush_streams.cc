#include "exec/flush_streams.h"

#include <cstdio>
#include <iostream>

void flush_standard_streams() {
  // The C++ streams first: unsynchronised ones hold bytes the C streams have not seen.
  std::cout.flush();
  std::clog.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}
