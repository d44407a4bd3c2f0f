/*
 * Runs a program as a child process with controlled arguments, environment and descriptors, and
 * gathers its output, exit state and peak memory. run_program prepares the pipes or terminal and
 * the argument arrays, then forks; the child arranges its descriptors and calls execve. The parent
 * reads both streams in one poll loop, which also handles the deadline, an optional signal and an
 * early close of standard output, and finally reaps the child.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

// Used in the child between fork and exec. It leaves with _exit, so the exit handlers and buffered
// output copied from the test process are not run or flushed a second time.
[[noreturn]] void child_fail(const char* what) {
  const std::string text = std::string("run_program child: ") + what + "\n";
  (void)!::write(2, text.data(), text.size());
  ::_exit(127);
}

// With equal descriptors dup2 does nothing and the close would then lose the only copy, hence the
// early return.
void move_fd(int from, int to) {
  if (from == to) return;
  if (::dup2(from, to) == -1) child_fail("dup2");
  ::close(from);
}

// The monotonic clock keeps the deadline unaffected by changes to the system time.
double now_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

ProgramRun run_program(const RunOptions& options) {
  int err_pipe[2];
  // Close-on-exec keeps these ends out of programs started elsewhere in the process; the copies
  // the child makes with dup2 do not carry the flag.
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int out_read = -1;
  int out_write = -1;
  if (options.stdout_mode == StdoutMode::Pipe || options.stdout_mode == StdoutMode::BrokenPipe) {
    int out_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    out_read = out_pipe[0];
    out_write = out_pipe[1];
    // A reader that goes away must find the child still writing: a pipe no larger than a
    // page makes it wait for the reader, instead of the whole report fitting in at once.
    if (options.close_stdout_after != 0) ::fcntl(out_read, F_SETPIPE_SZ, 4096);
  } else if (options.stdout_mode == StdoutMode::Terminal) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    out_read = master;
    out_write = slave;
  }
  if (options.stdout_mode == StdoutMode::BrokenPipe) {
    ::close(out_read);  // the reader is gone before the child writes anything
    out_read = -1;
  }

  // execve wants mutable, null-terminated pointer arrays. The pointers refer into these copies, so
  // the strings must not be changed or moved once their addresses are taken.
  std::vector<std::string> argv_storage = options.argv;
  std::vector<char*> argv;
  if (!options.empty_argv) {
    for (std::string& arg : argv_storage) argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> env_storage = options.env;
  std::vector<char*> envp;
  for (std::string& entry : env_storage) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == -1) throw std::runtime_error("fork");
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) child_fail("chdir");
    const int null_fd = ::open("/dev/null", O_RDONLY);
    // Park the descriptors above 2 first so the moves below cannot clobber each other.
    const int err_fd = ::fcntl(err_pipe[1], F_DUPFD, 10);
    int out_fd = -1;
    // The files are opened after chdir, so a relative stdout_path is resolved against `cwd`.
    switch (options.stdout_mode) {
      case StdoutMode::Pipe:
      case StdoutMode::BrokenPipe:
      case StdoutMode::Terminal: out_fd = ::fcntl(out_write, F_DUPFD, 10); break;
      case StdoutMode::DevFull: out_fd = ::open("/dev/full", O_WRONLY); break;
      case StdoutMode::File:
        out_fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
      case StdoutMode::Closed: break;
    }
    // A process can take a controlling terminal only as a session leader, so setsid has to come
    // first.
    if (options.stdout_mode == StdoutMode::Terminal) {
      ::setsid();
      ::ioctl(out_fd, TIOCSCTTY, 0);
    }
    move_fd(::fcntl(null_fd, F_DUPFD, 10), 0);
    ::close(null_fd);
    if (out_fd != -1) {
      move_fd(out_fd, 1);
    } else {
      ::close(1);
    }
    move_fd(err_fd, 2);
    // Nothing but the three standard descriptors goes to the child, whatever this test
    // process was started with.
    ::close_range(3, ~0u, 0);
    // Set after the descriptors are in place, because a limit of 10 or less would make the F_DUPFD
    // calls above fail.
    if (options.max_open_files > 0) {
      const rlimit limit{static_cast<rlim_t>(options.max_open_files), static_cast<rlim_t>(options.max_open_files)};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) child_fail("setrlimit");
    }
    if (options.close_stdin) ::close(0);
    if (options.close_stderr) ::close(2);
    ::execve(options.program.c_str(), argv.data(), envp.data());
    // execve returns only on failure.
    child_fail("execve");
  }

  ::close(err_pipe[1]);
  // While the parent holds a write end open, the read end never reports end of file and the loop
  // below would wait for the deadline.
  if (out_write != -1) ::close(out_write);

  ProgramRun run;
  // Both streams are polled together, so a child that fills one pipe is not left blocked while the
  // parent waits on the other.
  std::vector<pollfd> fds;
  fds.push_back({err_pipe[0], POLLIN, 0});
  if (out_read != -1) fds.push_back({out_read, POLLIN, 0});
  const double deadline = now_seconds() + options.timeout_seconds;
  // Without a predicate the signal counts as already sent, so the empty function is never called.
  bool signalled = !options.signal_when;
  std::size_t open_count = fds.size();
  while (open_count > 0) {
    // The timeout bounds how long a silent child delays the checks below: 20 ms while a signal is
    // pending, otherwise 200 ms.
    const int ready = ::poll(fds.data(), fds.size(), signalled ? 200 : 20);
    if (!signalled && options.signal_when()) {
      ::kill(pid, options.send_signal);
      signalled = true;
    }
    if (ready < 0 && errno != EINTR) break;
    if (now_seconds() > deadline) {
      ::kill(pid, SIGKILL);
      run.timed_out = true;
      break;
    }
    for (pollfd& entry : fds) {
      // A closed stream keeps its slot with descriptor -1, which poll ignores.
      if (entry.fd < 0 || entry.revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(entry.fd, buffer, sizeof buffer);
      if (got > 0) {
        (entry.fd == err_pipe[0] ? run.err : run.out).append(buffer, static_cast<std::size_t>(got));
        // The limit is checked after a whole read, so `out` may exceed it: with a limit of 100, a
        // first read of 4096 bytes leaves 4096.
        if (entry.fd == out_read && options.close_stdout_after != 0 &&
            run.out.size() >= options.close_stdout_after) {
          ::close(entry.fd);
          entry.fd = -1;
          --open_count;
          if (options.after_stdout_closed) options.after_stdout_closed();
        }
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      // End of file; a pseudo-terminal reports EIO once the child side is closed.
      ::close(entry.fd);
      entry.fd = -1;
      --open_count;
    }
  }
  for (pollfd& entry : fds) {
    if (entry.fd >= 0) ::close(entry.fd);
  }
  int wait_status = 0;
  rusage usage{};
  // wait4 reaps the child and also returns its resource usage; on Linux ru_maxrss is in KiB. An
  // interrupted wait is repeated.
  while (::wait4(pid, &wait_status, 0, &usage) == -1 && errno == EINTR) {
  }
  run.max_rss_kib = usage.ru_maxrss;
  // Only one of the two applies, so a child ended by a signal keeps status -1 and one that exited
  // keeps signal 0.
  if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) run.signal = WTERMSIG(wait_status);
  return run;
}

ProgramRun run_runner(std::vector<std::string> args, std::vector<std::string> env) {
  RunOptions options;
  // Appends to the default vector, which already holds the program name.
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  return run_program(options);
}

std::string mask_elapsed(std::string text) {
  static const std::regex finished(R"(finished in [0-9]+\.[0-9][0-9]s)");
  static const std::regex exec_time(R"("exec_time": [0-9]+(\.[0-9]+)?)");
  text = std::regex_replace(text, finished, "finished in {seconds}s");
  return std::regex_replace(text, exec_time, "\"exec_time\": {seconds}");
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing>";
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}
