#pragma once

// For the lifetime of an in-process run: a signal that ends the process on a test's
// fault (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) first writes the
// report that standard output still holds, so the results of the tests that finished
// are not lost with the process; then the signal acts as it would have without this.
class CrashOutputScope {
 public:
  CrashOutputScope();
  ~CrashOutputScope();
  CrashOutputScope(const CrashOutputScope&) = delete;
  CrashOutputScope& operator=(const CrashOutputScope&) = delete;
};
