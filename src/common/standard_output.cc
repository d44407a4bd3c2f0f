#include "common/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kCapacity = 8192;

// Plain static storage: no constructor runs at start-up.
char g_buffer[kCapacity];
std::size_t g_pending = 0;
int g_descriptor = STDOUT_FILENO;

IoResult<> flush_pending() {
  if (g_pending == 0) return {};
  const std::size_t pending = g_pending;
  g_pending = 0;
  return write_all(g_descriptor, std::string_view(g_buffer, pending));
}

void keep(std::string_view bytes) {
  std::memcpy(g_buffer + g_pending, bytes.data(), bytes.size());
  g_pending += bytes.size();
}

}  // namespace

IoResult<> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return io_failure(IoError::os(errno));
    }
    if (written == 0) {
      return io_failure(IoError::simple(ErrorKind::WriteZero, "failed to write whole buffer"));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

IoResult<> stdout_write(std::string_view bytes) {
  const std::size_t last_break = bytes.rfind('\n');
  std::string_view complete;
  std::string_view rest = bytes;
  if (last_break != std::string_view::npos) {
    complete = bytes.substr(0, last_break + 1);
    rest = bytes.substr(last_break + 1);
  }
  if (!complete.empty()) {
    // One system call for what was pending plus the completed lines, when they fit.
    if (g_pending + complete.size() <= kCapacity) {
      keep(complete);
      if (auto flushed = flush_pending(); !flushed) return flushed;
    } else {
      if (auto flushed = flush_pending(); !flushed) return flushed;
      if (auto written = write_all(g_descriptor, complete); !written) return written;
    }
  }
  if (rest.empty()) return {};
  if (g_pending + rest.size() > kCapacity) {
    if (auto flushed = flush_pending(); !flushed) return flushed;
  }
  if (rest.size() >= kCapacity) return write_all(g_descriptor, rest);
  keep(rest);
  return {};
}

IoResult<> stdout_flush() { return flush_pending(); }

void stdout_discard() { g_pending = 0; }

int stdout_descriptor() { return g_descriptor; }

void set_stdout_descriptor(int fd) { g_descriptor = fd; }

void stderr_write(std::string_view bytes) { (void)write_all(STDERR_FILENO, bytes); }
