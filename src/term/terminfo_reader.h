#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/result.h"
#include "term/terminal_entry.h"

// Where the bytes of a compiled description come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`: how many were read, 0 at the end, nothing
  // after a read error.
  [[nodiscard]] virtual std::optional<std::size_t> read(char* buffer, std::size_t size) = 0;
};

// The description or why it was rejected; the reason is never shown to users.
using ParsedEntry = Result<TerminalEntry, std::string>;

// Reads a compiled description front to back, once.
ParsedEntry parse_compiled_entry(ByteSource& source);

// Opens the file at `path` and reads it as a compiled description.
ParsedEntry read_compiled_entry(const std::string& path);
