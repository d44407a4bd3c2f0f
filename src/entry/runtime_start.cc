/*
 * Prepares the process, runs the program's main function and turns its outcome into an exit
 * status. The standard descriptors are filled before anything else could open a file in their
 * place, and the arguments are stored before program_main, which may read them through
 * saved_arguments.
 */
#include "entry/runtime_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/exit_status.h"
#include "common/fatal.h"
#include "common/standard_output.h"
#include "entry/stack_guard.h"

namespace {

int g_argc = 0;
char** g_argv = nullptr;

bool descriptor_closed(int fd) {
  return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// Output to a closed standard stream is discarded rather than failing, and no file the
// program opens can take over descriptor 0, 1 or 2.
void reopen_closed_standard_descriptors() {
  // No events are asked for: poll reports POLLNVAL for a closed descriptor regardless, and the
  // zero timeout makes it return at once.
  pollfd fds[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  bool closed[3] = {false, false, false};
  for (;;) {
    if (::poll(fds, 3, 0) != -1) {
      for (int fd = 0; fd < 3; ++fd) closed[fd] = (fds[fd].revents & POLLNVAL) != 0;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != ENOMEM && errno != EAGAIN) std::abort();
    // Where poll cannot serve, each descriptor is asked about separately.
    for (int fd = 0; fd < 3; ++fd) closed[fd] = descriptor_closed(fd);
    break;
  }
  // With 0 and 2 closed, open returns 0 and dup then returns 2.
  int null_fd = -1;
  for (int fd = 0; fd < 3; ++fd) {
    if (!closed[fd]) continue;
    // The lowest free descriptor is the one being filled.
    const int opened = null_fd == -1 ? ::open("/dev/null", O_RDWR) : ::dup(null_fd);
    if (opened != fd) std::abort();
    if (null_fd == -1) null_fd = opened;
  }
}

}  // namespace

int runtime_start(int argc, char** argv, ProgramMain program_main) {
  set_thread_name("main");
  reopen_closed_standard_descriptors();
  ::signal(SIGPIPE, SIG_IGN);
  install_stack_overflow_guard();
  g_argc = argc;
  g_argv = argv;
  int status = 0;
  // A fatal error becomes the failure status here, so standard output is still flushed below.
  try {
    status = program_main();
  } catch (const FatalError&) {
    status = exit_code(ExitStatus::Failure);
  }
  (void)stdout_flush();
  return status;
}

std::span<char* const> saved_arguments() {
  if (g_argv == nullptr || g_argc <= 0) return {};
  return {g_argv, static_cast<std::size_t>(g_argc)};
}
