#include "exec/coverage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The runtimes' own entry points. Weak: present only when the program was linked with
// coverage; the public header makes sure GCC's are linked in then.
extern "C" {
[[gnu::weak]] void __gcov_reset();
[[gnu::weak]] void __gcov_dump();
[[gnu::weak]] char* __llvm_profile_begin_counters();
[[gnu::weak]] char* __llvm_profile_end_counters();
[[gnu::weak]] int __llvm_profile_is_continuous_mode_enabled();
[[gnu::weak]] extern std::uint64_t __llvm_profile_raw_version;
}

namespace {

// Counters in clang's single-byte mode, where 0 means covered, are not summed here.
constexpr std::uint64_t kByteCoverageVariant = std::uint64_t{1} << 60;

// clang's runtime writes the counters of the process that exits, the harness: workers
// add their counts to a shared area, and the harness adds that to its own counters
// before the runtime writes them.
std::uint64_t* g_shared_counts = nullptr;
std::size_t g_counter_count = 0;
pid_t g_harness = 0;

std::uint64_t* local_counters() {
  return reinterpret_cast<std::uint64_t*>(__llvm_profile_begin_counters());
}

void hand_over_worker_counts() {
  std::uint64_t* counters = local_counters();
  for (std::size_t i = 0; i < g_counter_count; ++i) {
    if (counters[i] != 0) __atomic_fetch_add(&g_shared_counts[i], counters[i], __ATOMIC_RELAXED);
  }
  // Should this process write a profile of its own after all, it adds nothing twice.
  std::memset(counters, 0, g_counter_count * sizeof *counters);
}

// At exit, before the runtime's own writer, which was registered earlier. Workers and
// the processes tests start inherit this; what they write at exit is their own counts,
// which the runtime appends to the same file.
void at_exit() {
  if (::getpid() != g_harness) return;
  std::uint64_t* counters = local_counters();
  for (std::size_t i = 0; i < g_counter_count; ++i) {
    counters[i] += __atomic_exchange_n(&g_shared_counts[i], 0, __ATOMIC_RELAXED);
  }
}

bool clang_counters_shared() { return g_shared_counts != nullptr; }

}  // namespace

void coverage_prepare_workers() {
  if (clang_counters_shared() || __llvm_profile_begin_counters == nullptr) return;
  // In continuous mode the counters are a shared mapping of the file already.
  const bool continuous = __llvm_profile_is_continuous_mode_enabled != nullptr &&
                          __llvm_profile_is_continuous_mode_enabled() != 0;
  const bool bytes_only =
      &__llvm_profile_raw_version != nullptr && (__llvm_profile_raw_version & kByteCoverageVariant) != 0;
  if (continuous || bytes_only) return;
  const auto bytes = static_cast<std::size_t>(__llvm_profile_end_counters() - __llvm_profile_begin_counters());
  const std::size_t count = bytes / sizeof(std::uint64_t);
  if (count == 0) return;
  const std::size_t size = count * sizeof(std::uint64_t);
  void* area = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return;
  if (std::atexit(&at_exit) != 0) {
    ::munmap(area, size);
    return;
  }
  g_shared_counts = static_cast<std::uint64_t*>(area);
  g_counter_count = count;
  g_harness = ::getpid();
}

void coverage_worker_started() {
  if (__gcov_reset != nullptr) __gcov_reset();
  if (clang_counters_shared()) std::memset(local_counters(), 0, g_counter_count * sizeof(std::uint64_t));
}

void coverage_worker_ending() {
  // Merges into the .gcda files under gcov's own file lock, so workers may end together.
  if (__gcov_dump != nullptr) __gcov_dump();
  if (clang_counters_shared()) hand_over_worker_counts();
}
