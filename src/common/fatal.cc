#include "common/fatal.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/stack_trace.h"
#include "common/standard_output.h"

namespace {

ReportHook g_hook = &default_report;
bool g_noted = false;
thread_local const char* t_name = "<unnamed>";

bool backtrace_enabled() {
  const char* value = std::getenv(kBacktraceVariable.data());
  return value != nullptr && std::strcmp(value, "0") != 0;
}

}  // namespace

void default_report(const FatalReport& report) {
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
  const bool with_backtrace = backtrace_enabled();
  if (!with_backtrace && !g_noted) {
    text += "note: run with `";
    text += kBacktraceVariable;
    text += "=1` environment variable to display a backtrace\n";
  }
  g_noted = true;
  if (with_backtrace) text += "stack backtrace:\n" + stack_trace();
  stderr_write(text);
}

void fatal(std::string_view message, std::source_location location) {
  g_hook(FatalReport{message, location});
  throw FatalError{std::string(message)};
}

ReportHook set_report_hook(ReportHook hook) {
  ReportHook previous = g_hook;
  g_hook = hook;
  return previous;
}

void set_thread_name(const char* name) { t_name = name; }

const char* thread_name() { return t_name; }
