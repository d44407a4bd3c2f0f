#pragma once

#include <string_view>

#include "common/io_error.h"

// Writes all of `bytes` to descriptor `fd`, retrying interrupted and partial writes.
IoResult<> write_all(int fd, std::string_view bytes);

// Standard output, line-buffered: a write sends everything up to its last line break
// at once and keeps the rest until the next line break or flush. A failed write drops
// what was pending, so the same bytes are never tried twice.
IoResult<> stdout_write(std::string_view bytes);
IoResult<> stdout_flush();
// Forgets what is pending, unwritten: for a forked copy of the process, whose parent
// writes it.
void stdout_discard();

// The descriptor standard output's writes go to: 1, or a private copy of it while
// descriptor 1 itself is put to other use.
int stdout_descriptor();
void set_stdout_descriptor(int fd);

// Standard error is unbuffered; its write errors have nowhere to be reported.
void stderr_write(std::string_view bytes);
