#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Where the child's standard output goes.
enum class StdoutMode {
  Pipe,        // captured into ProgramRun::out
  Closed,      // descriptor 1 closed at start
  BrokenPipe,  // a pipe whose reader has already gone
  DevFull,     // /dev/full: every write fails with ENOSPC
  File,        // RunOptions::stdout_path, created or truncated
  Terminal,    // a pseudo-terminal; what it shows is captured into ProgramRun::out
};

struct RunOptions {
  // The whole argument vector, program name first; may hold any bytes.
  std::vector<std::string> argv{"runner"};
  // An empty argument vector, not even a program name.
  bool empty_argv = false;
  // The complete environment, "NAME=value" each; nothing is inherited.
  std::vector<std::string> env;
  StdoutMode stdout_mode = StdoutMode::Pipe;
  std::string stdout_path;
  bool close_stdin = false;
  bool close_stderr = false;
  std::string program = RUNNER_PATH;
  std::string cwd;  // empty: the test's own
  // With a pipe (of one page): the reader goes away once it has this many bytes, so
  // writes after that fail with a broken pipe.
  std::size_t close_stdout_after = 0;
  // Called once that reader has gone, so a test can hold the child back until then.
  std::function<void()> after_stdout_closed;
  // Descriptors the child may have open (RLIMIT_NOFILE); 0 leaves the limit alone.
  long max_open_files = 0;
  // Sends `send_signal` to the child once `signal_when` holds (asked every 20 ms while
  // the child runs); no predicate sends nothing.
  std::function<bool()> signal_when;
  int send_signal = 0;
  // The child is killed after this long; a test that guards against hangs waits less.
  double timeout_seconds = 30.0;
};

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;      // exit status when the child exited
  int signal = 0;       // terminating signal when it was killed
  bool timed_out = false;
  long max_rss_kib = 0;  // the child's peak resident memory

  bool exited_with(int expected) const { return signal == 0 && !timed_out && status == expected; }
};

// Runs the program to completion (killing it after `timeout_seconds`).
ProgramRun run_program(const RunOptions& options);

// Runs the built runner with `args` after the program name "runner" and environment `env`.
ProgramRun run_runner(std::vector<std::string> args, std::vector<std::string> env = {});

// Replaces every "finished in N.NNs" by "finished in {seconds}s", and every
// "\"exec_time\": N" by "\"exec_time\": {seconds}", so whole outputs can be compared.
std::string mask_elapsed(std::string text);

// Contents of a file, or "<missing>".
std::string read_file(const std::string& path);
