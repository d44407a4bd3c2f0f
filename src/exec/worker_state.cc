#include "exec/worker_state.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_descriptors_changed{false};
std::atomic<bool> g_signals_changed{false};
std::atomic<bool> g_directory_changed{false};
std::atomic<void (*)()> g_snapshot{nullptr};
// Another thread's change waits until the snapshot is whole.
std::mutex g_snapshot_taking;

}  // namespace

void note_descriptors_changed() { g_descriptors_changed.store(true, std::memory_order_relaxed); }
void note_signals_changed() {
  if (g_snapshot.load() != nullptr) {
    const std::lock_guard lock(g_snapshot_taking);
    if (void (*const snapshot)() = g_snapshot.load()) {
      snapshot();
      g_snapshot.store(nullptr);
    }
  }
  g_signals_changed.store(true, std::memory_order_relaxed);
}
void before_first_signal_change(void (*snapshot)()) {
  const std::lock_guard lock(g_snapshot_taking);
  g_snapshot.store(snapshot);
}
bool take_descriptors_changed() { return g_descriptors_changed.exchange(false); }
bool take_signals_changed() { return g_signals_changed.exchange(false); }
void note_directory_changed() { g_directory_changed.store(true, std::memory_order_relaxed); }
bool take_directory_changed() { return g_directory_changed.exchange(false); }
