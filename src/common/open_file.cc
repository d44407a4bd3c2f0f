/*
 * Retries an open that a signal interrupted and returns other failures as an IoError holding
 * errno.
 */
#include "common/open_file.h"

#include <fcntl.h>

#include <cerrno>

IoResult<int> open_for_writing(const std::string& path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0666);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return io_failure(IoError::os(errno));
  return fd;
}
