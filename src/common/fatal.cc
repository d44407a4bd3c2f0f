/*
 * Reports a fatal error and then throws it. fatal() passes the message and location to the hook in
 * g_hook, which is default_report unless replaced, and throws FatalError once the hook returns.
 * The thread name is kept per thread, while the hook and the note flag are shared between threads.
 */
#include "common/fatal.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/stack_trace.h"
#include "common/standard_output.h"

namespace {

// Fatal errors can be raised on any thread that runs a test.
std::atomic<ReportHook> g_hook{&default_report};
std::atomic<bool> g_noted{false};
thread_local const char* t_name = "<unnamed>";

bool backtrace_enabled() {
  const char* value = std::getenv(kBacktraceVariable.data());
  // An empty value also turns backtraces on.
  return value != nullptr && std::strcmp(value, "0") != 0;
}

}  // namespace

std::string fatal_report_text(const FatalReport& report) {
  std::string text = "\nthread '";
  text += thread_name();
  text += "' (";
  text += std::to_string(::gettid());
  text += ") panicked at ";
  text += report.location.file_name();
  text += ':';
  text += std::to_string(report.location.line());
  text += ':';
  text += std::to_string(report.location.column());
  text += ":\n";
  text += report.message;
  text += '\n';
  return text;
}

void default_report(const FatalReport& report) {
  std::string text = fatal_report_text(report);
  const bool with_backtrace = backtrace_enabled();
  // The exchange comes first, so the first report uses up the note even when it shows a backtrace.
  if (!g_noted.exchange(true) && !with_backtrace) {
    text += "note: run with `";
    text += kBacktraceVariable;
    text += "=1` environment variable to display a backtrace\n";
  }
  if (with_backtrace) text += "stack backtrace:\n" + stack_trace();
  stderr_write(text);
}

void fatal(std::string_view message, std::source_location location) {
  g_hook.load()(FatalReport{message, location});
  // Copied, because the viewed text may be gone once unwinding starts.
  throw FatalError{std::string(message)};
}

ReportHook set_report_hook(ReportHook hook) {
  return g_hook.exchange(hook);
}

// Keeps the pointer, not a copy, so the string must outlive its use.
void set_thread_name(const char* name) { t_name = name; }

const char* thread_name() { return t_name; }
