// Death tests: the statement runs in a child forked from the test's process, whose
// standard error comes back through a pipe.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exec/test_context.h"

namespace testing {

// WEXITSTATUS has a meaning only once WIFEXITED holds, so the order matters; a process killed by a
// signal never matches an exit code.
bool ExitedWithCode::operator()(int status) const { return WIFEXITED(status) && WEXITSTATUS(status) == code_; }
bool KilledBySignal::operator()(int status) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal_; }

namespace internal {
namespace {

// The child's way of saying the statement returned, on a pipe of its own.
constexpr char kReturned = 'R';

std::string how_it_ended(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  return "ended with wait status " + std::to_string(status);
}

// Must not return, or the child would go on running the parent's tests. It ends with _exit, which
// skips the exit handlers and static destructors inherited from the parent; _exit does not flush
// stdio either, hence the fflush before it.
[[noreturn]] void run_child(const std::function<void()>& statement, int error_pipe, int returned_pipe) {
  // What the child writes, through C++ streams too, goes to its own standard error.
  TestContext::set_current(nullptr);
  ::dup2(error_pipe, 2);
  ::close(error_pipe);
  // A statement that throws has not died: the exception is described on standard error and the
  // child still reports a return below.
  try {
    statement();
  } catch (...) {
    std::fprintf(stderr, "the statement threw %s\n", ::runner::detail::current_exception_text().c_str());
  }
  // Not reached when the statement ends the process, so an empty pipe means it died. The exit
  // status could not tell this, as a statement may itself exit with 1.
  [[maybe_unused]] const ssize_t written = ::write(returned_pipe, &kReturned, 1);
  std::fflush(nullptr);
  ::_exit(1);
}

// Reads until every copy of the write end is closed. An interrupted read is retried; another error
// ends the text with what has arrived so far.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return text;
    }
  }
}

}  // namespace

bool died(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

AssertionResult death(const std::function<void()>& statement, const std::function<bool(int)>& ended,
                      const std::string& pattern) {
  regex_t regex;
  if (const int error = ::regcomp(&regex, pattern.c_str(), REG_EXTENDED | REG_NOSUB); error != 0) {
    char text[256];
    ::regerror(error, &regex, text, sizeof text);
    return AssertionFailure() << "bad regular expression " << show(pattern) << ": " << text;
  }
  int error_pipe[2];
  int returned_pipe[2];
  // O_CLOEXEC keeps these descriptors out of a program that the statement executes. The child's
  // dup2 onto descriptor 2 does not carry the flag over, so standard error still reaches the pipe.
  if (::pipe2(error_pipe, O_CLOEXEC) != 0 || ::pipe2(returned_pipe, O_CLOEXEC) != 0) {
    ::regfree(&regex);
    return AssertionFailure() << "cannot make a pipe: " << std::strerror(errno);
  }
  // Output still buffered here would be copied by the fork and written twice, once by each
  // process.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(error_pipe[0]);
    ::close(returned_pipe[0]);
    run_child(statement, error_pipe[1], returned_pipe[1]);
  }
  ::close(error_pipe[1]);
  ::close(returned_pipe[1]);
  // Read before waiting: a child that fills the pipe blocks until someone reads, and would never
  // exit if the parent were in waitpid. The parent's write ends are closed by now, without which
  // the reads would never see the end.
  const std::string error_output = child < 0 ? std::string() : read_all(error_pipe[0]);
  const bool returned = child >= 0 && !read_all(returned_pipe[0]).empty();
  ::close(error_pipe[0]);
  ::close(returned_pipe[0]);
  int status = 0;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool matched = ::regexec(&regex, error_output.c_str(), 0, nullptr, 0) == 0;
  ::regfree(&regex);
  if (child < 0) return AssertionFailure() << "cannot start the death test's process: " << std::strerror(errno);
  // Checked before the status, because a child whose statement returned exits with 1, which died()
  // would accept as a death.
  if (returned) {
    return AssertionFailure() << "the statement returned: it did not die\n  its error output: "
                              << show(error_output);
  }
  if (!ended(status)) {
    return AssertionFailure() << "the process " << how_it_ended(status) << ", not as expected\n  its error output: "
                              << show(error_output);
  }
  if (!matched) {
    return AssertionFailure() << "the process " << how_it_ended(status) << ", but its error output "
                              << show(error_output) << " has no match of " << show(pattern);
  }
  return AssertionSuccess();
}

}  // namespace internal
}  // namespace testing
