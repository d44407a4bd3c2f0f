#include "exec/shared_fixtures.h"

#include <runner/fixture.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

using runner::detail::GlobalFixtureDescriptor;

// Weak: a program without global fixtures has no such section.
extern "C" {
extern const GlobalFixtureDescriptor __start_runner_globals[] __attribute__((weak));
extern const GlobalFixtureDescriptor __stop_runner_globals[] __attribute__((weak));
}

namespace {

struct Kept {
  void* state;
  void (*destroy)(void*);
};

std::mutex& kept_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Never destroyed: a process that leaves by exit (a death test's child, a test that
// exits) keeps its fixtures reachable instead of freeing the list of them at exit, which
// a leak checker then reports as leaks.
std::vector<Kept>& kept() {
  static auto* fixtures = new std::vector<Kept>;
  return *fixtures;
}

// Whether a fixture was ever kept: a run's end without one, in a worker or in the run's
// process after the fork, then writes nothing, not even the lock's page.
std::atomic<bool> g_any_kept{false};

}  // namespace

void runner::detail::keep_shared_fixture(void* state, void (*destroy)(void*)) {
  const std::lock_guard<std::mutex> lock(kept_mutex());
  kept().push_back({state, destroy});
  g_any_kept.store(true);
}

void acquire_global_fixtures() {
  if (__start_runner_globals == nullptr) return;
  for (const GlobalFixtureDescriptor* global = __start_runner_globals; global != __stop_runner_globals; ++global) {
    global->acquire();
  }
}

void end_shared_fixtures() {
  if (!g_any_kept.load()) return;
  std::vector<Kept> fixtures;
  {
    const std::lock_guard<std::mutex> lock(kept_mutex());
    fixtures = std::exchange(kept(), {});
  }
  for (auto fixture = fixtures.rbegin(); fixture != fixtures.rend(); ++fixture) fixture->destroy(fixture->state);
}
