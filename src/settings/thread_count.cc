#include "settings/thread_count.h"

std::uint64_t default_thread_count(const Environment& environment) {
  (void)environment;
  return 1;
}
