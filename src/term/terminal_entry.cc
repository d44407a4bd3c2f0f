/*
 * Fills an entry's string storage and lists the capabilities present by name. Strings lie back to
 * back in one table and slots hold offsets into it, so the table can grow or move without making
 * the slots stale.
 */
#include "term/terminal_entry.h"

void TerminalEntry::set_string(std::size_t slot, std::string_view value) {
  // The value starts at the table's current end: after a first value of 4 bytes and its NUL, the
  // next starts at 5. The append may reallocate, so views taken from string() earlier must not be
  // used afterwards.
  string_offsets[slot] = static_cast<std::int32_t>(string_table.size());
  string_table.append(value);
  string_table.push_back('\0');
}

void TerminalEntry::adopt_string_table(std::string table,
                                       const std::array<std::int32_t, kStringSlots>& offsets) {
  string_table = std::move(table);
  string_offsets = offsets;
}

std::set<std::string_view> TerminalEntry::boolean_names() const {
  std::set<std::string_view> present;
  for (std::size_t slot = 0; slot < kBooleanSlots; ++slot) {
    if (booleans[slot]) present.insert(kBooleanNames[slot]);
  }
  return present;
}

std::map<std::string_view, std::uint32_t> TerminalEntry::number_map() const {
  std::map<std::string_view, std::uint32_t> present;
  for (std::size_t slot = 0; slot < kNumberSlots; ++slot) {
    if (numbers[slot]) present.emplace(kNumberNames[slot], *numbers[slot]);
  }
  return present;
}

std::map<std::string_view, std::string> TerminalEntry::string_map() const {
  std::map<std::string_view, std::string> present;
  for (std::size_t slot = 0; slot < kStringSlots; ++slot) {
    if (const auto value = string(slot)) present.emplace(kStringNames[slot], *value);
  }
  return present;
}
