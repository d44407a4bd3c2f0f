#pragma once

#include <memory>

// An alternate signal stack for the calling thread while it exists, so a handler can
// still run when the thread has run off the end of its own stack. Each thread needs
// its own; the main thread's is set up at start.
class ThreadSignalStack {
 public:
  ThreadSignalStack();
  ~ThreadSignalStack();
  ThreadSignalStack(const ThreadSignalStack&) = delete;
  ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

 private:
  std::unique_ptr<char[]> memory_;
  bool installed_ = false;
};
