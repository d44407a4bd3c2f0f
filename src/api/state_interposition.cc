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

// The functions these stand in front of, each found the first time it is asked for.
using Descriptor = int (*)(int);
using Dup2 = int (*)(int, int);
using Dup3 = int (*)(int, int, int);
using Fclose = int (*)(FILE*);
using Freopen = FILE* (*)(const char*, const char*, FILE*);
using Chdir = int (*)(const char*);
using Mask = int (*)(int, const sigset_t*, sigset_t*);
using Sigaction = int (*)(int, const struct sigaction*, struct sigaction*);
using Signal = sighandler_t (*)(int, sighandler_t);

Descriptor real_close() {
  static const auto real = next<Descriptor>("close");
  return real;
}
Dup2 real_dup2() {
  static const auto real = next<Dup2>("dup2");
  return real;
}
Dup3 real_dup3() {
  static const auto real = next<Dup3>("dup3");
  return real;
}
Fclose real_fclose() {
  static const auto real = next<Fclose>("fclose");
  return real;
}
Freopen real_freopen() {
  static const auto real = next<Freopen>("freopen");
  return real;
}
Chdir real_chdir() {
  static const auto real = next<Chdir>("chdir");
  return real;
}
Descriptor real_fchdir() {
  static const auto real = next<Descriptor>("fchdir");
  return real;
}
Mask real_sigprocmask() {
  static const auto real = next<Mask>("sigprocmask");
  return real;
}
Mask real_pthread_sigmask() {
  static const auto real = next<Mask>("pthread_sigmask");
  return real;
}
Sigaction real_sigaction() {
  static const auto real = next<Sigaction>("sigaction");
  return real;
}
Signal real_signal() {
  static const auto real = next<Signal>("signal");
  return real;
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
  descriptor(fd);
  return real_close()(fd);
}

int dup2(int from, int to) {
  descriptor(to);
  return real_dup2()(from, to);
}

int dup3(int from, int to, int flags) {
  descriptor(to);
  return real_dup3()(from, to, flags);
}

int fclose(FILE* file) {
  if (file == stdin || file == stdout || file == stderr) {
    // The stream is kept and only its descriptor closed: std::cout and std::cerr write
    // through these very streams, and the next test is to find them usable again.
    note_descriptors_changed();
    const int flushed = file == stdin ? 0 : fflush(file);
    const int closed = real_close()(fileno(file));
    return flushed == 0 && closed == 0 ? 0 : EOF;
  }
  return real_fclose()(file);
}

FILE* freopen(const char* path, const char* mode, FILE* file) {
  stream(file);
  return real_freopen()(path, mode, file);
}

int chdir(const char* path) {
  note_directory_changed();
  return real_chdir()(path);
}

int fchdir(int fd) {
  note_directory_changed();
  return real_fchdir()(fd);
}

int sigprocmask(int how, const sigset_t* set, sigset_t* old) {
  if (set != nullptr) note_signals_changed();
  return real_sigprocmask()(how, set, old);
}

int pthread_sigmask(int how, const sigset_t* set, sigset_t* old) {
  if (set != nullptr) note_signals_changed();
  return real_pthread_sigmask()(how, set, old);
}

int sigaction(int number, const struct sigaction* action, struct sigaction* old) {
  if (action != nullptr) note_signals_changed();
  return real_sigaction()(number, action, old);
}

sighandler_t signal(int number, sighandler_t handler) {
  note_signals_changed();
  return real_signal()(number, handler);
}

}  // extern "C"

namespace runner::detail {

void notice_state_changes() {
  // All found before any test runs. A worker's set-up calls several of them, and finding
  // one in the worker reads symbol tables and writes pages that are then its own copies.
  (void)real_close();
  (void)real_dup2();
  (void)real_dup3();
  (void)real_fclose();
  (void)real_freopen();
  (void)real_chdir();
  (void)real_fchdir();
  (void)real_sigprocmask();
  (void)real_pthread_sigmask();
  (void)real_sigaction();
  (void)real_signal();
}

}  // namespace runner::detail
