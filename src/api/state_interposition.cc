// The calls by which a test changes what its worker process keeps the same for every
// test: its standard descriptors, its signal handling and its working directory. Each is
// passed on unchanged, after noting that the worker has something to put back once the
// test is over, but fclose of a standard stream, which closes only the descriptor. Direct
// system calls go unnoticed.

#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include "api/state_interposition.h"
#include "exec/worker_state.h"

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void descriptor(int fd) {
  if (fd >= 0 && fd <= 2) note_descriptors_changed();
}

void stream(FILE* file) {
  if (file == stdin || file == stdout || file == stderr) note_descriptors_changed();
}

}  // namespace

extern "C" {

int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  descriptor(fd);
  return real(fd);
}

int dup2(int from, int to) {
  static const auto real = next<int (*)(int, int)>("dup2");
  descriptor(to);
  return real(from, to);
}

int dup3(int from, int to, int flags) {
  static const auto real = next<int (*)(int, int, int)>("dup3");
  descriptor(to);
  return real(from, to, flags);
}

int fclose(FILE* file) {
  static const auto real = next<int (*)(FILE*)>("fclose");
  if (file == stdin || file == stdout || file == stderr) {
    // The stream is kept and only its descriptor closed: std::cout and std::cerr write
    // through these very streams, and the next test is to find them usable again.
    note_descriptors_changed();
    const int flushed = file == stdin ? 0 : fflush(file);
    static const auto real_close = next<int (*)(int)>("close");
    const int closed = real_close(fileno(file));
    return flushed == 0 && closed == 0 ? 0 : EOF;
  }
  return real(file);
}

FILE* freopen(const char* path, const char* mode, FILE* file) {
  static const auto real = next<FILE* (*)(const char*, const char*, FILE*)>("freopen");
  stream(file);
  return real(path, mode, file);
}

int chdir(const char* path) {
  static const auto real = next<int (*)(const char*)>("chdir");
  note_directory_changed();
  return real(path);
}

int fchdir(int fd) {
  static const auto real = next<int (*)(int)>("fchdir");
  note_directory_changed();
  return real(fd);
}

int sigprocmask(int how, const sigset_t* set, sigset_t* old) {
  static const auto real = next<int (*)(int, const sigset_t*, sigset_t*)>("sigprocmask");
  if (set != nullptr) note_signals_changed();
  return real(how, set, old);
}

int pthread_sigmask(int how, const sigset_t* set, sigset_t* old) {
  static const auto real = next<int (*)(int, const sigset_t*, sigset_t*)>("pthread_sigmask");
  if (set != nullptr) note_signals_changed();
  return real(how, set, old);
}

int sigaction(int number, const struct sigaction* action, struct sigaction* old) {
  static const auto real = next<int (*)(int, const struct sigaction*, struct sigaction*)>("sigaction");
  if (action != nullptr) note_signals_changed();
  return real(number, action, old);
}

sighandler_t signal(int number, sighandler_t handler) {
  static const auto real = next<sighandler_t (*)(int, sighandler_t)>("signal");
  note_signals_changed();
  return real(number, handler);
}

}  // extern "C"

namespace runner::detail {

void notice_state_changes() {
  // Resolved before any test runs.
  (void)next<int (*)(int)>("close");
}

}  // namespace runner::detail
