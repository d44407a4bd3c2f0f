#pragma once

#include <string>
#include <utility>

#include "common/fatal.h"

// Runs `action` with the fatal-error report silenced and returns the message of the
// fatal error it raised, or "<no fatal error>".
template <typename Action>
std::string fatal_message(Action&& action) {
  const ReportHook previous = set_report_hook([](const FatalReport&) {});
  std::string message = "<no fatal error>";
  try {
    std::forward<Action>(action)();
  } catch (const FatalError& error) {
    message = error.message;
  }
  set_report_hook(previous);
  return message;
}
