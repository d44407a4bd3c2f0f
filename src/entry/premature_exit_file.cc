/*
 * Ties a file's existence to an object's lifetime: create makes it, the destructor unlinks it, and
 * an empty path means there is nothing to remove.
 */
#include "entry/premature_exit_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "common/open_file.h"

IoResult<PrematureExitFile> PrematureExitFile::create(std::optional<std::string_view> path) {
  if (!path || path->empty()) return PrematureExitFile(std::string());
  std::string file(*path);
  // O_NOCTTY keeps a path that names a terminal from becoming the process's controlling terminal.
  const IoResult<int> fd = open_for_writing(file, O_CREAT | O_NOCTTY);
  if (!fd) return io_failure(fd.error());
  ::close(*fd);
  return PrematureExitFile(std::move(file));
}

// The source's path is emptied, so only the object that now owns the file removes it.
PrematureExitFile::PrematureExitFile(PrematureExitFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrematureExitFile::~PrematureExitFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}
