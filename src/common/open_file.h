#pragma once

#include <string>

#include "common/io_error.h"

// Opens `path` for writing with `flags` added (O_CREAT and the like; close-on-exec is
// always set), creating it readable and writable by all the umask lets through. A signal
// that interrupts the open does not fail it.
IoResult<int> open_for_writing(const std::string& path, int flags);
