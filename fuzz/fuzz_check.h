#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep; a broken one aborts, so libFuzzer saves the input.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", property);
  std::abort();
}
