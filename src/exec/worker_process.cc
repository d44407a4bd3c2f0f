#include "exec/worker_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

#include "common/exit_status.h"
#include "common/standard_output.h"
#include "exec/coverage.h"
#include "exec/flush_streams.h"
#include "exec/worker_main.h"

namespace {

// A descriptor of the worker's own for `fd`, above the ones tests are likely to use, so
// that what a test does to 0, 1 and 2 leaves it alone.
int private_copy(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  return copy != -1 ? copy : ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

// The standard descriptors and signal handling a worker gives its tests; `null_fd`, open
// on /dev/null, is their standard input.
bool set_up(bool capture, int output, int null_fd) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(number, SIG_DFL);
  sigset_t nothing;
  sigemptyset(&nothing);
  ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
  if (null_fd == -1 || ::dup2(null_fd, STDIN_FILENO) == -1) return false;
  return !capture || (::dup2(output, STDOUT_FILENO) != -1 && ::dup2(output, STDERR_FILENO) != -1);
}

// In the forked worker: its own process group and descriptors, then the tests.
int work(const WorkerStart& start, const WorkerStartState& state, int output, int records, pid_t parent) {
  ::setpgid(0, 0);
  // A worker must not outlive the run that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) return exit_code(ExitStatus::Failure);
  const bool capture = start.options->test.capture;
  WorkerSetup setup;
  // Kept for the baseline, which puts it back as descriptor 0 after a test that moved it.
  setup.null_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (!set_up(capture, output, setup.null_input)) return exit_code(ExitStatus::Failure);
  setup.start = &state;
  setup.plan = start.plan;
  setup.slot = static_cast<std::uint32_t>(start.slot);
  setup.tests = start.tests;
  setup.options = start.options->test;
  setup.options.capture = false;  // the descriptors are the capture
  setup.fail_fast = start.options->fail_fast;
  setup.records = private_copy(records);
  setup.separators = private_copy(output);
  setup.capturing = capture;
  setup.announce_starts = start.announce_starts;
  setup.retry = start.retry;
  if (setup.records == -1 || setup.separators == -1) return exit_code(ExitStatus::Failure);
  // The report's buffer belongs to the run; the worker writes none of it.
  stdout_discard();
  return run_worker(setup);
}

void close_both(int ends[2]) {
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace

Result<WorkerProcess, int> start_worker_process(const WorkerStart& start) {
  int output[2];
  int records[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return std::unexpected(errno);
  if (::pipe2(records, O_CLOEXEC) != 0) {
    const int error = errno;
    close_both(output);
    return std::unexpected(error);
  }
  ::fcntl(output[0], F_SETFL, O_NONBLOCK);
  ::fcntl(records[0], F_SETFL, O_NONBLOCK);
  // What this process has buffered must not be written again by the copy, nor taken
  // for the first test's output.
  flush_standard_streams();
  const WorkerStartState state = take_worker_start_state();
  const pid_t parent = start.parent != 0 ? start.parent : ::getpid();
  const pid_t pid = ::fork();
  if (pid == -1) {
    const int error = errno;
    close_both(output);
    close_both(records);
    return std::unexpected(error);
  }
  if (pid == 0) {
    ::close(output[0]);
    ::close(records[0]);
    coverage_worker_started();
    const int status = work(start, state, output[1], records[1], parent);
    coverage_worker_ending();
    ::_exit(status);
  }
  ::close(output[1]);
  ::close(records[1]);
  return WorkerProcess{pid, output[0], records[0]};
}
