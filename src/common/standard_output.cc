#include "common/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include "common/elapsed.h"

namespace {

constexpr std::size_t kCapacity = 32768;
// Short enough that a reader following the stream sees no delay.
constexpr std::uint64_t kHoldNanoseconds = 5'000'000;

// Plain static storage: no constructor runs at start-up. The lock is for the rare
// writer off the main thread (a test ending the process, standard error's writes).
char g_buffer[kCapacity];
std::size_t g_pending = 0;
std::uint64_t g_held_since = 0;  // when the oldest pending byte was kept
int g_descriptor = STDOUT_FILENO;
StdoutHolding g_holding = StdoutHolding::Lines;
std::optional<IoError> g_unreported;
std::mutex g_lock;

IoResult<> flush_pending() {
  if (g_pending == 0) return {};
  const std::size_t pending = g_pending;
  g_pending = 0;
  return write_all(g_descriptor, std::string_view(g_buffer, pending));
}

void keep(std::string_view bytes) {
  if (g_pending == 0) g_held_since = monotonic_nanoseconds();
  std::memcpy(g_buffer + g_pending, bytes.data(), bytes.size());
  g_pending += bytes.size();
}

// An error of a flush nobody asked for waits for the next caller who can report it.
void flush_or_keep_error() {
  if (auto flushed = flush_pending(); !flushed && !g_unreported) g_unreported = flushed.error();
}

IoResult<> take_unreported() {
  if (!g_unreported) return {};
  IoError error = std::move(*g_unreported);
  g_unreported.reset();
  return io_failure(std::move(error));
}

IoResult<> write_held(std::string_view bytes) {
  if (g_pending + bytes.size() > kCapacity) {
    if (auto flushed = flush_pending(); !flushed) return flushed;
  }
  if (bytes.size() >= kCapacity) return write_all(g_descriptor, bytes);
  keep(bytes);
  return {};
}

IoResult<> write_lines(std::string_view bytes) {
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
  return write_held(rest);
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

void set_stdout_holding(StdoutHolding holding) {
  const std::lock_guard lock(g_lock);
  g_holding = holding;
}

IoResult<> stdout_write(std::string_view bytes) {
  const std::lock_guard lock(g_lock);
  if (auto earlier = take_unreported(); !earlier) return earlier;
  return g_holding == StdoutHolding::Lines ? write_lines(bytes) : write_held(bytes);
}

IoResult<> stdout_flush() {
  const std::lock_guard lock(g_lock);
  if (auto earlier = take_unreported(); !earlier) return earlier;
  return flush_pending();
}

IoResult<> stdout_flush_lines() {
  const std::lock_guard lock(g_lock);
  if (auto earlier = take_unreported(); !earlier) return earlier;
  if (g_holding != StdoutHolding::Lines) return {};
  return flush_pending();
}

IoResult<std::uint64_t> stdout_idle() {
  constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  const std::lock_guard lock(g_lock);
  if (auto earlier = take_unreported(); !earlier) return io_failure(std::move(earlier.error()));
  if (g_holding != StdoutHolding::Bounded || g_pending == 0) return kNever;
  const std::uint64_t due = g_held_since + kHoldNanoseconds;
  const std::uint64_t now = monotonic_nanoseconds();
  if (now < due) return due - now;
  if (auto flushed = flush_pending(); !flushed) return io_failure(std::move(flushed.error()));
  return kNever;
}

void stdout_write_held_at_signal() {
  // A flush in progress took its bytes off g_pending before writing them.
  std::size_t pending = g_pending;
  g_pending = 0;
  // No IoError here: making one may allocate.
  for (const char* next = g_buffer; pending > 0;) {
    const ssize_t written = ::write(g_descriptor, next, pending);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    next += written;
    pending -= static_cast<std::size_t>(written);
  }
}

// The forked copy has one thread: no lock.
void stdout_discard() { g_pending = 0; }

int stdout_descriptor() { return g_descriptor; }

void set_stdout_descriptor(int fd) { g_descriptor = fd; }

void stderr_write(std::string_view bytes) {
  const std::lock_guard lock(g_lock);
  // By lines, only a partial line can be pending, and it waits for its end as before.
  if (g_holding != StdoutHolding::Lines) flush_or_keep_error();
  (void)write_all(STDERR_FILENO, bytes);
}
