#include "entry/shard_status_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

IoResult<> touch_shard_status_file(std::optional<std::string_view> path) {
  if (!path) return {};
  const std::string file(*path);
  int fd = -1;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return io_failure(IoError::os(errno));
  const int touched = ::futimens(fd, nullptr);
  const int error = errno;
  ::close(fd);
  if (touched != 0) return io_failure(IoError::os(error));
  return {};
}
