/*
 * Sends report bytes to standard output, a caller's string or a file, and passes descriptor errors
 * back as results.
 */
#include "common/output.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/open_file.h"
#include "common/standard_output.h"

IoResult<> StdoutOutput::write(std::string_view bytes) { return stdout_write(bytes); }

IoResult<> StdoutOutput::flush() { return stdout_flush_lines(); }

IoResult<> StringOutput::write(std::string_view bytes) {
  text_.append(bytes);
  return {};
}

IoResult<std::unique_ptr<FileOutput>> FileOutput::create(const std::string& path) {
  const IoResult<int> fd = open_for_writing(path, O_CREAT | O_TRUNC);
  if (!fd) return io_failure(fd.error());
  // From here the FileOutput owns the descriptor, and its destructor closes it.
  return std::make_unique<FileOutput>(*fd);
}

FileOutput::~FileOutput() { ::close(fd_); }

IoResult<> FileOutput::write(std::string_view bytes) { return write_all(fd_, bytes); }
