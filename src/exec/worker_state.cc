#include "exec/worker_state.h"

#include <atomic>

namespace {

std::atomic<bool> g_descriptors_changed{false};
std::atomic<bool> g_signals_changed{false};
std::atomic<bool> g_directory_changed{false};

}  // namespace

void note_descriptors_changed() { g_descriptors_changed.store(true, std::memory_order_relaxed); }
void note_signals_changed() { g_signals_changed.store(true, std::memory_order_relaxed); }
bool take_descriptors_changed() { return g_descriptors_changed.exchange(false); }
bool take_signals_changed() { return g_signals_changed.exchange(false); }
void note_directory_changed() { g_directory_changed.store(true, std::memory_order_relaxed); }
bool take_directory_changed() { return g_directory_changed.exchange(false); }
