/*
 * Keeps one POSIX file descriptor per log, owned by the object that create returns, and retries an
 * open interrupted by a signal.
 */
#include "report/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/standard_output.h"

IoResult<LogFile> LogFile::create(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return io_failure(IoError::os(errno));
  return LogFile(fd);
}

// The source is left with -1, so its destructor does not close the descriptor that this object now
// owns.
LogFile::LogFile(LogFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

LogFile::~LogFile() {
  if (fd_ != -1) ::close(fd_);
}

IoResult<> LogFile::write_line(std::string_view line) {
  if (auto written = write_all(fd_, line); !written) return written;
  return write_all(fd_, "\n");
}
