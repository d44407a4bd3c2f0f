#include "exec/process_reaper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<pid_t> g_worker_groups[kMaxWorkers];
struct sigaction g_previous[std::size(kEndingSignals)];
std::atomic<int> g_reporting{0};
std::atomic<int> g_pending_signal{0};

[[noreturn]] void end_everything_and_reraise(int signal_number) {
  for (std::atomic<pid_t>& group : g_worker_groups) {
    const pid_t pid = group.load();
    if (pid > 0) ::kill(-pid, SIGKILL);
  }
  end_child_processes();
  ::signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // not reached: the default action ends the process
}

void on_ending_signal(int signal_number) {
  // The workers stop at once; the report's current write is let finish.
  for (std::atomic<pid_t>& group : g_worker_groups) {
    const pid_t pid = group.load();
    if (pid > 0) ::kill(-pid, SIGKILL);
  }
  if (g_reporting.load() != 0 && g_pending_signal.exchange(signal_number) == 0) return;
  end_everything_and_reraise(signal_number);
}

}  // namespace

void end_child_processes() {
  char path[64] = "/proc/self/task/";
  char digits[24];
  int length = 0;
  for (pid_t pid = ::getpid(); pid > 0; pid /= 10) digits[length++] = static_cast<char>('0' + pid % 10);
  std::size_t at = std::strlen(path);
  while (length > 0) path[at++] = digits[--length];
  std::memcpy(path + at, "/children", 10);
  // Each child reaped may leave its own children to us: look again until none is left.
  for (int round = 0; round < 64; ++round) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd == -1) return;
    char list[4096];
    const ssize_t got = ::read(fd, list, sizeof list - 1);
    ::close(fd);
    if (got <= 0) return;
    pid_t pid = 0;
    for (ssize_t i = 0; i <= got; ++i) {
      if (i < got && list[i] >= '0' && list[i] <= '9') {
        pid = pid * 10 + (list[i] - '0');
      } else if (pid > 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
        }
        pid = 0;
      }
    }
  }
}

ReaperScope::ReaperScope() {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct sigaction ending {};
  ending.sa_handler = &on_ending_signal;
  sigemptyset(&ending.sa_mask);
  for (const int number : kEndingSignals) sigaddset(&ending.sa_mask, number);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], &ending, &g_previous[i]);
  }
}

ReaperScope::~ReaperScope() {
  end_child_processes();
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

void ReaperScope::watch_group(std::size_t slot, pid_t group) { g_worker_groups[slot].store(group); }

ReportingScope::ReportingScope() { g_reporting.store(1); }

ReportingScope::~ReportingScope() {
  g_reporting.store(0);
  if (const int pending = g_pending_signal.load(); pending != 0) end_everything_and_reraise(pending);
}
