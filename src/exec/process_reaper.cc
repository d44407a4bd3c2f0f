#include "exec/process_reaper.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "common/standard_output.h"
#include "exec/report_handover.h"

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<pid_t> g_worker_groups[kMaxWorkers];
struct sigaction g_previous[std::size(kEndingSignals)];
std::atomic<int> g_reporting{0};
std::atomic<int> g_pending_signal{0};
// The process whose run the handlers end. A process a test forks inherits them without
// the run: there they give the signal the action it had before the run began.
std::atomic<pid_t> g_run_process{0};

[[noreturn]] void end_everything_and_reraise(int signal_number) {
  for (std::atomic<pid_t>& group : g_worker_groups) {
    const pid_t pid = group.load();
    if (pid > 0) ::kill(-pid, SIGKILL);
  }
  end_child_processes();
  // The results held for a moment are out before the process ends.
  wait_for_report_at_signal();
  stdout_write_held_at_signal();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // not reached: the default action ends the process
}

void take_previous_action(int signal_number) {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == signal_number) ::sigaction(signal_number, &g_previous[i], nullptr);
  }
  // Blocked while this handler runs: it arrives under that action once the handler returns.
  ::raise(signal_number);
}

void on_ending_signal(int signal_number) {
  if (::getpid() != g_run_process.load()) {
    take_previous_action(signal_number);
    return;
  }
  // The workers stop at once; the report's current write is let finish.
  for (std::atomic<pid_t>& group : g_worker_groups) {
    const pid_t pid = group.load();
    if (pid > 0) ::kill(-pid, SIGKILL);
  }
  if (g_reporting.load() != 0 && g_pending_signal.exchange(signal_number) == 0) return;
  end_everything_and_reraise(signal_number);
}

// Kills and reaps the children that `list`, a task's children file, names; true when
// there was one.
bool end_children_listed_in(const char* list) {
  const int fd = ::open(list, O_RDONLY | O_CLOEXEC);
  if (fd == -1) return false;
  bool found = false;
  pid_t pid = 0;
  char text[1024];
  for (ssize_t got; (got = ::read(fd, text, sizeof text)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A number may go on in the next read: a pid ends only at a separator.
    for (ssize_t i = 0; i < got; ++i) {
      if (text[i] >= '0' && text[i] <= '9') {
        pid = pid * 10 + (text[i] - '0');
        continue;
      }
      if (pid > 0) {
        found = true;
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
        }
      }
      pid = 0;
    }
  }
  ::close(fd);
  return found;
}

// One look at the children of every thread: each thread that forks is the parent.
bool end_children_of_every_thread() {
  const int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks == -1) return false;
  bool found = false;
  alignas(dirent64) char entries[2048];
  for (long got; (got = ::syscall(SYS_getdents64, tasks, entries, sizeof entries)) > 0;) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      if (entry->d_name[0] == '.') continue;
      char list[64] = "/proc/self/task/";
      const std::size_t prefix = std::strlen(list);
      const std::size_t name = std::strlen(entry->d_name);
      if (prefix + name + sizeof "/children" > sizeof list) continue;
      std::memcpy(list + prefix, entry->d_name, name);
      std::memcpy(list + prefix + name, "/children", sizeof "/children");
      found = end_children_listed_in(list) || found;
    }
  }
  ::close(tasks);
  return found;
}

// Whether this process has a child at all, of any of its threads, adopted ones included.
bool any_child() {
  siginfo_t info{};
  return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 || errno != ECHILD;
}

}  // namespace

void end_child_processes() {
  // One call says when there is nothing to look for, as after most runs.
  if (!any_child()) return;
  // Each child reaped may leave its own children to us: look again until none is left.
  for (int round = 0; round < 64 && end_children_of_every_thread(); ++round) {
  }
}

ReaperScope::ReaperScope() {
  g_run_process.store(::getpid());
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  struct sigaction ending {};
  ending.sa_handler = &on_ending_signal;
  sigemptyset(&ending.sa_mask);
  for (const int number : kEndingSignals) sigaddset(&ending.sa_mask, number);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], &ending, &g_previous[i]);
  }
  // The tests' calls are noted through wrappers that find the real call the first time;
  // the handler must not be that first time.
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, nullptr, &mask);
}

ReaperScope::~ReaperScope() {
  end_child_processes();
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

void ReaperScope::watch_group(std::size_t slot, pid_t group) { g_worker_groups[slot].store(group); }

pid_t ReaperScope::run_process() { return g_run_process.load(); }

ReportingScope::ReportingScope() { g_reporting.store(1); }

ReportingScope::~ReportingScope() {
  g_reporting.store(0);
  const int pending = g_pending_signal.load();
  if (pending != 0 && !is_reporting_thread()) end_everything_and_reraise(pending);
}

int deferred_ending_signal() { return g_pending_signal.load(); }

void end_for_deferred_signal(int signal_number) { end_everything_and_reraise(signal_number); }
