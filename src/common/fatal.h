#pragma once

#include <source_location>
#include <string>
#include <string_view>

// A fatal error on its way to the runtime start, which turns it into status 101. The
// report has already been written when this is thrown.
struct FatalError {
  std::string message;
};

// What the report hook is told about a fatal error.
struct FatalReport {
  std::string_view message;
  std::source_location location;
};

using ReportHook = void (*)(const FatalReport&);

// Reports an unrecoverable failure through the active report hook, then unwinds to the
// runtime start. The one exception this program throws.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location location = std::source_location::current());

// The "panicked at" line and the message, as every fatal-error report begins.
std::string fatal_report_text(const FatalReport& report);

// The report written by default: the "panicked at" line, the message, and the
// backtrace note (first error only) or the backtrace itself.
void default_report(const FatalReport& report);

// Replaces the active hook and returns the previous one.
ReportHook set_report_hook(ReportHook hook);

// The name fatal-error reports give the calling thread: "main" or "<unnamed>".
void set_thread_name(const char* name);
const char* thread_name();

// The environment variable that turns backtraces on in fatal-error reports.
inline constexpr std::string_view kBacktraceVariable = "RUNNER_BACKTRACE";
