#include "exec/crash_output.h"

#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <iterator>

#include "common/standard_output.h"
#include "exec/report_handover.h"

namespace {

constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

struct sigaction g_before_crash[std::size(kCrashSignals)];
// A process a test forks inherits the handler but holds no report of its own to write.
pid_t g_handlers_process = 0;

void on_crash(int signal_number, siginfo_t* info, void*) {
  if (::getpid() == g_handlers_process) {
    wait_for_report_at_signal();
    stdout_write_held_at_signal();
  }
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal_number) ::sigaction(signal_number, &g_before_crash[i], nullptr);
  }
  // Sent by a process (abort, kill, raise): sent again, it arrives under the previous
  // action once this handler returns. A fault re-runs its instruction and comes back
  // by itself, to the stack guard or the default action.
  if (info->si_code <= 0) ::raise(signal_number);
}

}  // namespace

CrashOutputScope::CrashOutputScope() {
  g_handlers_process = ::getpid();
  struct sigaction crash {};
  crash.sa_sigaction = &on_crash;
  // On the signal stack where a thread has one: a stack overflow must still reach the
  // stack guard.
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&crash.sa_mask);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) ::sigaction(kCrashSignals[i], &crash, &g_before_crash[i]);
}

CrashOutputScope::~CrashOutputScope() {
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) ::sigaction(kCrashSignals[i], &g_before_crash[i], nullptr);
}
