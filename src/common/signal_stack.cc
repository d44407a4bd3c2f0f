/*
 * Gives the constructing thread a 64 KiB alternate signal stack.
 */
#include "common/signal_stack.h"

#include <signal.h>

namespace {

constexpr std::size_t kSize = 64 * 1024;

}  // namespace

ThreadSignalStack::ThreadSignalStack() : memory_(new char[kSize]) {
  stack_t stack{};
  stack.ss_sp = memory_.get();
  stack.ss_size = kSize;
  installed_ = ::sigaltstack(&stack, nullptr) == 0;
}

ThreadSignalStack::~ThreadSignalStack() {
  if (!installed_) return;
  stack_t off{};
  // Disabled here, before memory_ is freed, so no handler runs on released memory.
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
}
