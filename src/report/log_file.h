#pragma once

#include <string>

#include "common/io_error.h"

// The file named by --logfile, created empty (or truncated) for the run or listing
// and closed when it ends.
class LogFile {
 public:
  static IoResult<LogFile> create(const std::string& path);

  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&&) = delete;
  LogFile(const LogFile&) = delete;
  ~LogFile();

  IoResult<> write_line(std::string_view line);

 private:
  explicit LogFile(int fd) : fd_(fd) {}
  int fd_;
};
