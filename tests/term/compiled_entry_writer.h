#pragma once

#include "term/capability_names.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A compiled terminal description laid out field by field, so that tests can write
// well-formed files and every kind of malformed one.
struct CompiledEntryImage {
  static constexpr std::uint16_t kMagic16 = 0432;
  static constexpr std::uint16_t kMagic32 = 01036;

  std::uint16_t magic = kMagic16;
  std::string names = "fixture";                 // without the terminating 0
  std::vector<std::uint8_t> booleans;            // one byte per slot
  std::vector<std::uint32_t> numbers;            // cut to 16 bits under kMagic16
  std::vector<std::uint16_t> offsets;            // 0xFFFF absent, 0xFFFE empty
  std::string table;
  std::string extended;                          // bytes after the string table
  char padding = '\x55';
  char names_terminator = '\0';
  // Header counts as written; each left unset is derived from the fields above.
  std::optional<std::int16_t> names_size, boolean_count, number_count, offset_count, table_size;

  // The file's bytes.
  std::string bytes() const;
  // Where the string table begins in bytes().
  std::size_t table_start() const;
};

// Capabilities by slot, the way a test states what an entry holds.
struct SlotValues {
  std::set<std::size_t> booleans;
  std::map<std::size_t, std::uint32_t> numbers;
  std::map<std::size_t, std::string> strings;  // an empty value is written as 0xFFFE
};

// A well-formed image holding exactly `values`; kMagic32 when `wide`.
CompiledEntryImage image_of(const SlotValues& values, bool wide = false);

