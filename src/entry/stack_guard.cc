#include "entry/stack_guard.h"

#include <signal.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "common/fatal.h"
#include "common/fixed_text.h"

namespace {

// Static, so installing the guard costs no allocation and no mapping.
alignas(16) char g_alternate_stack[64 * 1024];

// A fault this close to the stack pointer is taken as the stack running into the
// guard gap below it; larger frames can land further down, hence the wide margin.
constexpr std::uintptr_t kBelowStackPointer = 1024 * 1024;
constexpr std::uintptr_t kAboveStackPointer = 1024 * 1024;

bool near_stack_pointer(const siginfo_t* info, const void* context) {
  const auto* ucontext = static_cast<const ucontext_t*>(context);
  const auto stack_pointer = static_cast<std::uintptr_t>(ucontext->uc_mcontext.gregs[REG_RSP]);
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  return address + kBelowStackPointer >= stack_pointer &&
         address < stack_pointer + kAboveStackPointer;
}

void on_fault(int signal_number, siginfo_t* info, void* context) {
  if (!near_stack_pointer(info, context)) {
    // Not ours: returning re-runs a faulting instruction under the default action; a
    // signal sent by a process (kill, raise) would be lost, so it is sent again.
    ::signal(signal_number, SIG_DFL);
    if (info->si_code <= 0) ::raise(signal_number);
    return;
  }
  (FixedText() << "\nthread '" << thread_name() << "' ("
               << static_cast<std::uint64_t>(::gettid()) << ") has overflowed its stack\n"
               << "fatal runtime error: stack overflow, aborting\n")
      .write_to_stderr();
  std::abort();
}

}  // namespace

void install_stack_overflow_guard() {
  bool alternate_stack_set = false;
  for (int signal_number : {SIGSEGV, SIGBUS}) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    if (!alternate_stack_set) {
      stack_t stack{};
      stack.ss_sp = g_alternate_stack;
      stack.ss_size = sizeof g_alternate_stack;
      if (::sigaltstack(&stack, nullptr) != 0) return;
      alternate_stack_set = true;
    }
    struct sigaction guard {};
    guard.sa_sigaction = &on_fault;
    guard.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&guard.sa_mask);
    ::sigaction(signal_number, &guard, nullptr);
  }
}
