#include "exec/worker_baseline.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "exec/worker_state.h"

extern char** environ;

namespace {

// The one baseline of this worker process.
WorkerBaseline* g_baseline = nullptr;
// Its signal dispositions, kept off the worker's stack: 10 KiB there would put every
// test's frames on pages further down.
struct sigaction g_dispositions[NSIG];

// Whether environ still holds exactly `seen`, compared without allocating.
bool unchanged(const std::vector<char*>& seen) {
  if (environ == nullptr) return seen.empty();
  std::size_t i = 0;
  for (; environ[i] != nullptr; ++i) {
    if (i == seen.size() || environ[i] != seen[i]) return false;
  }
  return i == seen.size();
}

}  // namespace

WorkerStartState take_worker_start_state() {
  WorkerStartState state;
  std::size_t i = 0;
  for (std::ios* stream : {static_cast<std::ios*>(&std::cout), static_cast<std::ios*>(&std::cerr),
                           static_cast<std::ios*>(&std::clog)}) {
    state.streams[i++] = {stream, stream->rdbuf(), stream->flags(), stream->precision(), stream->fill()};
  }
  if (environ != nullptr) {
    char** end = environ;
    while (*end != nullptr) ++end;
    state.environment.assign(environ, end);
  }
  return state;
}

WorkerBaseline::WorkerBaseline(const WorkerStartState& start, int output, int null_fd)
    : start_(start),
      output_(output),
      null_fd_(null_fd != -1 ? null_fd : ::open("/dev/null", O_RDONLY | O_CLOEXEC)),
      directory_fd_(-1) {
  g_baseline = this;
  before_first_signal_change(&WorkerBaseline::read_dispositions);
  before_first_directory_change(&WorkerBaseline::open_directory);
  (void)take_descriptors_changed();
  (void)take_signals_changed();
  (void)take_directory_changed();
}

WorkerBaseline::~WorkerBaseline() {
  before_first_signal_change(nullptr);
  before_first_directory_change(nullptr);
  g_baseline = nullptr;
  if (null_fd_ != -1) ::close(null_fd_);
  if (directory_fd_ != -1) ::close(directory_fd_);
}

void WorkerBaseline::restore() {
  if (take_descriptors_changed()) restore_descriptors();
  restore_streams();
  if (take_signals_changed()) restore_signals();
  if (take_directory_changed()) restore_directory();
  restore_environment();
}

void WorkerBaseline::restore_descriptors() {
  if (null_fd_ != -1) ::dup2(null_fd_, STDIN_FILENO);
  if (output_ != -1) {
    ::dup2(output_, STDOUT_FILENO);
    ::dup2(output_, STDERR_FILENO);
  }
  // A stream whose descriptor was closed under it has its error flag set, and one the
  // test closed with fclose was kept open for this (state_interposition.cc).
  std::clearerr(stdin);
  std::clearerr(stdout);
  std::clearerr(stderr);
  (void)take_descriptors_changed();
}

void WorkerBaseline::restore_streams() {
  for (const WorkerStartState::Stream& state : start_.streams) {
    std::ios& stream = *state.stream;
    if (stream.rdbuf() != state.buffer) stream.rdbuf(state.buffer);
    if (stream.exceptions() != std::ios::goodbit) stream.exceptions(std::ios::goodbit);
    if (!stream.good()) stream.clear();
    if (stream.flags() != state.flags) stream.flags(state.flags);
    if (stream.precision() != state.precision) stream.precision(state.precision);
    if (stream.fill() != state.fill) stream.fill(state.fill);
    stream.width(0);
  }
}

void WorkerBaseline::read_dispositions() {
  for (int number = 1; number < NSIG; ++number) ::sigaction(number, nullptr, &g_dispositions[number]);
  g_baseline->dispositions_read_ = true;
}

void WorkerBaseline::restore_signals() {
  for (int number = 1; dispositions_read_ && number < NSIG; ++number) {
    if (number != SIGKILL && number != SIGSTOP) ::sigaction(number, &g_dispositions[number], nullptr);
  }
  sigset_t nothing;
  sigemptyset(&nothing);
  ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
  (void)take_signals_changed();
}

void WorkerBaseline::open_directory() {
  int fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  // Opened in the middle of a test: kept above the descriptors it is likely to use, so
  // that putting 0, 1 and 2 back leaves it alone.
  if (fd != -1 && fd < 10) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    if (moved != -1) {
      ::close(fd);
      fd = moved;
    }
  }
  g_baseline->directory_fd_ = fd;
}

void WorkerBaseline::restore_directory() {
  if (directory_fd_ != -1) (void)::fchdir(directory_fd_);
  (void)take_directory_changed();
}

void WorkerBaseline::restore_environment() {
  if (unchanged(start_.environment)) return;
  ::clearenv();
  // putenv keeps the strings, which live as long as the worker.
  for (char* entry : start_.environment) ::putenv(entry);
}
