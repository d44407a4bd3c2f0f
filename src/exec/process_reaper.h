#pragma once

#include <sys/types.h>

#include <cstddef>

// Whatever the tests of a run start is ended by the time the run is: the workers with
// their process groups, and the processes that escaped a group (a session of their
// own, say), which this process adopts once their parents are gone.

// Kills every child of every thread of this process, adopted ones included, and reaps
// it, until none is left. Safe in a signal handler.
void end_child_processes();

inline constexpr std::size_t kMaxWorkers = 1024;

// For the lifetime of a run, in worker processes or in this one: this process adopts
// the orphans of the processes it and its tests start, SIGINT, SIGTERM, SIGHUP and
// SIGQUIT end every worker's process group and every child before the run ends by the
// same signal, and the end of the scope ends every child left.
class ReaperScope {
 public:
  ReaperScope();
  ~ReaperScope();
  ReaperScope(const ReaperScope&) = delete;
  ReaperScope& operator=(const ReaperScope&) = delete;

  // The process group of the worker in `slot`, for a signal to end; 0 when none.
  static void watch_group(std::size_t slot, pid_t group);
  // The process of the run in scope.
  static pid_t run_process();
};

// While the report is being written, an ending signal waits until the write is over,
// so that the lines written so far are whole; a second one does not wait. On the
// reporting thread of an in-process run it waits longer: that thread writes what it has
// been handed, then calls end_for_deferred_signal.

// The ending signal that is waiting for the report; 0 when none.
int deferred_ending_signal();
// Ends every process the run started, then this one, by `signal_number`.
[[noreturn]] void end_for_deferred_signal(int signal_number);

class ReportingScope {
 public:
  ReportingScope();
  ~ReportingScope();
  ReportingScope(const ReportingScope&) = delete;
  ReportingScope& operator=(const ReportingScope&) = delete;
};
