#include "entry/stack_guard.h"

#include <signal.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/fatal.h"

namespace {

// Static, so installing the guard costs no allocation and no mapping.
alignas(16) char g_alternate_stack[64 * 1024];

// A fault this close to the stack pointer is taken as the stack running into the
// guard gap below it; larger frames can land further down, hence the wide margin.
constexpr std::uintptr_t kBelowStackPointer = 1024 * 1024;
constexpr std::uintptr_t kAboveStackPointer = 1024 * 1024;

void write_text(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void write_decimal(long value) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  char text[24];
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  text[count] = '\0';
  write_text(text);
}

bool near_stack_pointer(const siginfo_t* info, const void* context) {
  const auto* ucontext = static_cast<const ucontext_t*>(context);
  const auto stack_pointer = static_cast<std::uintptr_t>(ucontext->uc_mcontext.gregs[REG_RSP]);
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  return address + kBelowStackPointer >= stack_pointer &&
         address < stack_pointer + kAboveStackPointer;
}

void on_fault(int signal_number, siginfo_t* info, void* context) {
  if (!near_stack_pointer(info, context)) {
    // Not ours: returning re-runs the faulting instruction under the default action.
    ::signal(signal_number, SIG_DFL);
    return;
  }
  write_text("\nthread '");
  write_text(thread_name());
  write_text("' (");
  write_decimal(static_cast<long>(::gettid()));
  write_text(") has overflowed its stack\n");
  write_text("fatal runtime error: stack overflow, aborting\n");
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
