#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A terminal's parsed description. Capability names are the standard short names;
// the keys view static storage (the name lists or literals).
struct TerminalEntry {
  std::vector<std::string> names;
  std::set<std::string_view> booleans;
  std::map<std::string_view, std::uint32_t> numbers;
  std::map<std::string_view, std::string> strings;  // any bytes, possibly empty
};
