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

std::optional<std::uint64_t> available_processors() {
  const std::optional<std::uint64_t> processors = affinity_processors();
  if (!processors) return std::nullopt;
  if (const auto limit = cgroup_cpu_limit()) return std::min(*processors, *limit);
  return processors;
}

}  // namespace

std::uint64_t default_thread_count(const Environment& environment, bool tests_to_run) {
  if (const auto value = env_text(environment, kThreadsVariable)) {
    const auto count = parse_unsigned(*value);
    if (!count || *count == 0) {
      fatal(std::string(kThreadsVariable) + " is `" + std::string(*value) +
            "`, should be a positive integer.");
    }
    return *count;
  }
  // A run of nothing has no use for the answer, and probing costs /proc and cgroup reads.
  if (!tests_to_run) return 1;
  // A run asks twice; probing the affinity set and the cgroup files once is enough.
  static const std::uint64_t processors = available_processors().value_or(1);
  return processors;
}
