#pragma once

#include <cstdint>
#include <string_view>

#include "common/io_error.h"

// Writes all of `bytes` to descriptor `fd`, retrying interrupted and partial writes.
IoResult<> write_all(int fd, std::string_view bytes);

// How long standard output may hold bytes before writing them.
enum class StdoutHolding {
  // Everything up to a write's last line break goes out at once.
  Lines,
  // Until the buffer is full or stdout_flush: a listing, read when it is complete.
  Whole,
  // Until the buffer is full, or the harness is idle and they have waited a few
  // milliseconds (stdout_idle): a reader following a run sees each line that soon, and
  // a quick run pays few system calls.
  Bounded,
};
void set_stdout_holding(StdoutHolding holding);

// Standard output, buffered as set_stdout_holding says (by lines at first). A failed
// write drops what was pending, so the same bytes are never tried twice; the error of
// a write the caller did not ask for is returned by the next write or flush.
IoResult<> stdout_write(std::string_view bytes);
// Writes everything pending now.
IoResult<> stdout_flush();
// A writer's flush: only by lines does a writer decide when bytes go out.
IoResult<> stdout_flush_lines();
// For a caller about to wait: writes held bytes whose time has come and returns the
// nanoseconds until the rest is due (UINT64_MAX when nothing waits), the longest it
// should wait before calling again. A failed write is returned here, once: the caller
// may be about to wait for a test that never ends, and must not wait to learn of it.
IoResult<std::uint64_t> stdout_idle();
// For a handler of a signal that ends the process: writes what is held, without the
// lock, whose holder may be the interrupted thread. Safe in a signal handler.
void stdout_write_held_at_signal();
// Forgets what is pending, unwritten: for a forked copy of the process, whose parent
// writes it.
void stdout_discard();

// The descriptor standard output's writes go to: 1, or a private copy of it while
// descriptor 1 itself is put to other use.
int stdout_descriptor();
void set_stdout_descriptor(int fd);

// Standard error is unbuffered; its write errors have nowhere to be reported. What
// standard output holds goes out first, so the two keep their order.
void stderr_write(std::string_view bytes);
