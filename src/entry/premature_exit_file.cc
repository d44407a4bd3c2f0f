#include "entry/premature_exit_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

IoResult<PrematureExitFile> PrematureExitFile::create(std::optional<std::string_view> path) {
  if (!path || path->empty()) return PrematureExitFile(std::string());
  std::string file(*path);
  int fd = -1;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return io_failure(IoError::os(errno));
  ::close(fd);
  return PrematureExitFile(std::move(file));
}

PrematureExitFile::PrematureExitFile(PrematureExitFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrematureExitFile::~PrematureExitFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}
