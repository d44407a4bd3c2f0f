#include "settings/thread_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "common/fatal.h"
#include "settings/cgroup_cpu_quota.h"
#include "settings/env_settings.h"
#include "settings/unsigned_number.h"

namespace {

// Processors in this process's affinity set, asking again with a larger set while the
// kernel's is larger than ours.
std::optional<std::uint64_t> affinity_processors() {
  for (int capacity = CPU_SETSIZE; capacity <= (1 << 20); capacity *= 2) {
    cpu_set_t* set = CPU_ALLOC(capacity);
    if (set == nullptr) return std::nullopt;
    const std::size_t size = CPU_ALLOC_SIZE(capacity);
    CPU_ZERO_S(size, set);
    const bool read = ::sched_getaffinity(0, size, set) == 0;
    const int error = errno;
    const int count = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read)
      return count > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(count))
                       : std::nullopt;
    if (error != EINVAL) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::uint64_t available_processors() {
  const std::optional<std::uint64_t> processors = affinity_processors();
  // A quota allows at least one processor, so one needs no look at the cgroup.
  if (!processors || *processors == 1) return 1;
  if (const auto limit = cgroup_cpu_limit()) return std::min(*processors, *limit);
  return *processors;
}

std::optional<std::uint64_t> env_thread_count(const Environment& environment) {
  const auto value = env_text(environment, kThreadsVariable);
  if (!value) return std::nullopt;
  const auto count = parse_unsigned(*value);
  if (!count || *count == 0) {
    fatal(std::string(kThreadsVariable) + " is `" + std::string(*value) + "`, should be a positive integer.");
  }
  return *count;
}
