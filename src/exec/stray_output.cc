#include "exec/stray_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "common/elapsed.h"
#include "common/standard_output.h"
#include "exec/flush_streams.h"

namespace {

int g_diverted = -1;  // the read end of what descriptor 1 now is
pid_t g_owner = 0;  // the process that diverted it
pthread_t g_passer;
std::atomic<bool> g_passing{false};  // bytes read and not yet written
// How long the end of a run, or of the process, waits for what is left to pass on: a
// thread that writes for ever, or a process a test started, must not hold it up.
constexpr std::uint64_t kGiveUpNanoseconds = 200'000'000;

void pass_on(int from) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got > 0) {
      g_passing.store(true);
      stderr_write(std::string_view(buffer, static_cast<std::size_t>(got)));
      g_passing.store(false);
    } else if (got == 0 || errno != EINTR) {
      return;
    }
  }
}

// A thread of the C library's own: std::thread's state would stay allocated while the
// thread waits for bytes at exit, which leak checkers report.
void* pass_on_thread(void* from) {
  pass_on(static_cast<int>(reinterpret_cast<std::intptr_t>(from)));
  return nullptr;
}

// What the program writes after its run, and what its streams hold at exit, would
// otherwise be cut short with the thread passing it on. Descriptor 1 becomes standard
// error itself, which leaves the pipe without this process's writing end: the thread
// ends once it has passed on the last byte, unless a process a test started still holds
// one, which is given a moment, as at the end of a run.
void pass_on_at_exit() {
  if (::getpid() != g_owner) return;  // a child a test forked, without the thread
  flush_standard_streams();
  if (::dup2(STDERR_FILENO, STDOUT_FILENO) == -1) return;
  timespec deadline{};
  ::clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_nsec += static_cast<long>(kGiveUpNanoseconds);
  if (deadline.tv_nsec >= 1'000'000'000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1'000'000'000;
  }
  ::pthread_timedjoin_np(g_passer, nullptr, &deadline);
}

}  // namespace

bool divert_stray_output() {
  if (g_diverted != -1) return true;
  if (auto flushed = stdout_flush(); !flushed) return false;
  flush_standard_streams();
  const int report = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (report == -1) return false;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    ::close(report);
    return false;
  }
  // Descriptor 1 becomes the pipe's only writing end, inherited by what tests start.
  if (::dup2(ends[1], STDOUT_FILENO) == -1) {
    ::close(report);
    ::close(ends[0]);
    ::close(ends[1]);
    return false;
  }
  ::close(ends[1]);
  if (::pthread_create(&g_passer, nullptr, &pass_on_thread, reinterpret_cast<void*>(std::intptr_t{ends[0]})) != 0) {
    ::dup2(report, STDOUT_FILENO);
    ::close(report);
    ::close(ends[0]);
    return false;
  }
  set_stdout_descriptor(report);
  g_diverted = ends[0];
  g_owner = ::getpid();
  std::atexit(&pass_on_at_exit);
  return true;
}

void pass_on_stray_output() {
  if (g_diverted == -1) return;
  std::fflush(stdout);
  const std::uint64_t give_up = monotonic_nanoseconds() + kGiveUpNanoseconds;
  // Idle twice in a row, a millisecond apart: the thread passing bytes on may have read
  // the last of them and not yet written them the first time. No pause after the second.
  for (int idle = 0; monotonic_nanoseconds() < give_up;) {
    int waiting = 0;
    const bool empty = ::ioctl(g_diverted, FIONREAD, &waiting) == 0 && waiting == 0 && !g_passing.load();
    idle = empty ? idle + 1 : 0;
    if (idle == 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
