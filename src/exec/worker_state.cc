/*
 * Keeps process-wide flags that record changes to a worker's state, and runs an armed snapshot
 * ahead of the first change of signals or directory. For those two, the note function takes the
 * snapshot before it sets the flag, so it has to be called before the change itself. Each take
 * function reads and clears its flag in one atomic step, so a note that arrives meanwhile is not
 * lost.
 */
#include "exec/worker_state.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_descriptors_changed{false};
std::atomic<bool> g_signals_changed{false};
std::atomic<bool> g_directory_changed{false};

// A snapshot to take once, before the first change of what it reads.
class FirstChange {
 public:
  void arm(void (*snapshot)()) {
    const std::lock_guard lock(taking_);
    snapshot_.store(snapshot);
  }
  void about_to_change() {
    // Checked without the lock so that calls with nothing armed stay cheap. The pointer is read
    // again under the lock, since another thread may have taken the snapshot in between.
    if (snapshot_.load() == nullptr) return;
    const std::lock_guard lock(taking_);
    if (void (*const snapshot)() = snapshot_.load()) {
      snapshot();
      // Cleared only after the snapshot returns: cleared earlier, another thread would pass the
      // unlocked check and make its change while the snapshot is still reading. The lock is held
      // throughout, so a snapshot must not note or arm the same kind of change.
      snapshot_.store(nullptr);
    }
  }

 private:
  std::atomic<void (*)()> snapshot_{nullptr};
  // Another thread's change waits until the snapshot is whole.
  std::mutex taking_;
};

FirstChange g_first_signal_change;
FirstChange g_first_directory_change;

}  // namespace

void note_descriptors_changed() { g_descriptors_changed.store(true, std::memory_order_relaxed); }
void note_signals_changed() {
  g_first_signal_change.about_to_change();
  g_signals_changed.store(true, std::memory_order_relaxed);
}
void before_first_signal_change(void (*snapshot)()) { g_first_signal_change.arm(snapshot); }
void before_first_directory_change(void (*snapshot)()) { g_first_directory_change.arm(snapshot); }
bool take_descriptors_changed() { return g_descriptors_changed.exchange(false); }
bool take_signals_changed() { return g_signals_changed.exchange(false); }
void note_directory_changed() {
  g_first_directory_change.about_to_change();
  g_directory_changed.store(true, std::memory_order_relaxed);
}
bool take_directory_changed() { return g_directory_changed.exchange(false); }
