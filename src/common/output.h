#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/io_error.h"

// Where report bytes go. Writers and the log file see only this, so a writer can be
// exercised against memory without starting a process.
class Output {
 public:
  virtual ~Output() = default;
  virtual IoResult<> write(std::string_view bytes) = 0;
  virtual IoResult<> flush() = 0;
};

// Standard output through the process's line buffer. Main thread only.
class StdoutOutput final : public Output {
 public:
  IoResult<> write(std::string_view bytes) override;
  IoResult<> flush() override;
};

// Appends to a string the caller owns.
class StringOutput final : public Output {
 public:
  explicit StringOutput(std::string& text) : text_(text) {}
  IoResult<> write(std::string_view bytes) override;
  IoResult<> flush() override { return {}; }

 private:
  std::string& text_;
};

// A file created for writing (truncated when it exists, mode 0666 less the umask);
// unbuffered, so what was written is on disk whatever ends the process.
class FileOutput final : public Output {
 public:
  static IoResult<std::unique_ptr<FileOutput>> create(const std::string& path);

  explicit FileOutput(int fd) : fd_(fd) {}
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  ~FileOutput() override;

  IoResult<> write(std::string_view bytes) override;
  IoResult<> flush() override { return {}; }

 private:
  int fd_;
};
