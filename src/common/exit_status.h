#pragma once

// The statuses the program and its worker processes end with.
enum class ExitStatus : int {
  Success = 0,
  // Every failure it reports: a rejected command line, an I/O error, failed tests, a
  // fatal error, a worker that could not set itself up.
  Failure = 101,
};

constexpr int exit_code(ExitStatus status) { return static_cast<int>(status); }
