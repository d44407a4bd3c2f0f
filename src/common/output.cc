#include "common/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/standard_output.h"

IoResult<> StdoutOutput::write(std::string_view bytes) { return stdout_write(bytes); }

IoResult<> StdoutOutput::flush() { return stdout_flush_lines(); }

IoResult<> StringOutput::write(std::string_view bytes) {
  text_.append(bytes);
  return {};
}

IoResult<std::unique_ptr<FileOutput>> FileOutput::create(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return io_failure(IoError::os(errno));
  return std::make_unique<FileOutput>(fd);
}

FileOutput::~FileOutput() { ::close(fd_); }

IoResult<> FileOutput::write(std::string_view bytes) { return write_all(fd_, bytes); }
