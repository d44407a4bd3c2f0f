#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "term/capability_names.h"

// A terminal's parsed description, held by slot as the compiled file stores it, so
// reading one costs no allocation per capability.
struct TerminalEntry {
  std::vector<std::string> names;
  std::bitset<kBooleanSlots> booleans;
  std::array<std::optional<std::uint32_t>, kNumberSlots> numbers;

  TerminalEntry() { string_offsets.fill(kAbsent); }

  // The string capability in `slot`: any bytes but NUL, possibly empty.
  std::optional<std::string_view> string(std::size_t slot) const {
    const std::int32_t offset = string_offsets[slot];
    if (offset == kAbsent) return std::nullopt;
    return std::string_view(string_table.c_str() + offset);
  }

  void set_string(std::size_t slot, std::string_view value);

  // Takes a compiled string table whole: `offsets[slot]` is where that slot's
  // NUL-terminated value starts, or -1 when absent. The caller has checked them.
  void adopt_string_table(std::string table, const std::array<std::int32_t, kStringSlots>& offsets);

  // Name-keyed views of the capabilities present, for tests and diagnostics.
  std::set<std::string_view> boolean_names() const;
  std::map<std::string_view, std::uint32_t> number_map() const;
  std::map<std::string_view, std::string> string_map() const;

  static constexpr std::int32_t kAbsent = -1;

 private:
  std::array<std::int32_t, kStringSlots> string_offsets;
  std::string string_table;  // the values, each followed by a NUL
};
