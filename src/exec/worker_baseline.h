#pragma once

#include <signal.h>

#include <array>
#include <ios>
#include <vector>

// The standard streams' format and the environment every test of a worker starts with,
// read by the run just before it forks the worker, where they are the same: there the
// reading (a stream's fill is worked out on first use) and the copy write no page the
// fork shares, and the worker only reads them.
struct WorkerStartState {
  struct Stream {
    std::ios* stream;
    std::streambuf* buffer;
    std::ios::fmtflags flags;
    std::streamsize precision;
    char fill;
  };
  std::array<Stream, 3> streams;  // std::cout, std::cerr, std::clog
  // environ's entries, "NAME=value". setenv, putenv and unsetenv change an entry's
  // pointer or the table, never a string, and free none.
  std::vector<char*> environment;
};
WorkerStartState take_worker_start_state();

// What every test in a worker process starts with, taken before the first and put back
// after each test that changed it: descriptors 0, 1 and 2 and the C and C++ standard
// streams on them, signal dispositions and mask, working directory, environment. What
// is cheap to compare is compared after every test; the rest the program's own calls
// report (worker_state.h).
class WorkerBaseline {
 public:
  // `start`: taken before the fork, and kept as long as the baseline; `output`: where the
  // tests' descriptors 1 and 2 go, or -1 when they are left alone; `null_fd`: open on
  // /dev/null, the baseline's from now on (-1: it opens its own).
  WorkerBaseline(const WorkerStartState& start, int output, int null_fd = -1);
  ~WorkerBaseline();
  WorkerBaseline(const WorkerBaseline&) = delete;
  WorkerBaseline& operator=(const WorkerBaseline&) = delete;

  void restore();

 private:
  void restore_descriptors();
  void restore_streams();
  void restore_signals();
  static void read_dispositions();
  static void open_directory();
  void restore_directory();
  void restore_environment();

  const WorkerStartState& start_;
  int output_;
  int null_fd_;
  int directory_fd_;  // opened when a test first changes it (worker_state.h)
  // The dispositions are read when a test first changes one (worker_state.h); until then
  // nothing to restore.
  bool dispositions_read_ = false;
};
