#include "exec/test_processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The children of every thread, as /proc lists them: a test may fork from any thread.
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return found;
  while (const dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
    for (pid_t pid = 0; list >> pid;) found.push_back(pid);
  }
  ::closedir(tasks);
  return found;
}

}  // namespace

void adopt_test_processes() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

void end_test_processes() {
  // Each round's dead leave their own children to this process: look until none is left.
  for (int round = 0; round < 16; ++round) {
    const std::vector<pid_t> pids = children();
    if (pids.empty()) return;
    for (const pid_t pid : pids) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
      }
    }
  }
}
