/*
 * Opens the file at an optional path for writing, creating it when absent, and sets its times to
 * now.
 */
#include "entry/shard_status_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/open_file.h"

IoResult<> touch_shard_status_file(std::optional<std::string_view> path) {
  if (!path) return {};
  const std::string file(*path);
  const IoResult<int> fd = open_for_writing(file, O_CREAT | O_NOCTTY);
  if (!fd) return io_failure(fd.error());
  const int touched = ::futimens(*fd, nullptr);
  // Saved before close, which may overwrite errno.
  const int error = errno;
  ::close(*fd);
  if (touched != 0) return io_failure(IoError::os(error));
  return {};
}
