// The context macros' entries: kept per thread, described only for a failure.

#include <runner/context.h>

#include <vector>

#include "api/context.h"

namespace runner::detail {

namespace {

// A check that fails while context is being described (in a value's operator<<, say)
// reports without it rather than describing it again.
thread_local bool describing = false;

// The next argument of a macro's argument text: up to the first comma outside brackets,
// quotes and character literals, without the spaces around it.
std::string_view next_name(std::string_view& names) {
  int depth = 0;
  char quote = 0;
  std::size_t end = 0;
  for (; end < names.size(); ++end) {
    const char c = names[end];
    if (quote != 0) {
      if (c == '\\') {
        ++end;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      --depth;
    } else if (c == ',' && depth == 0) {
      break;
    }
  }
  std::string_view name = names.substr(0, end);
  names.remove_prefix(end < names.size() ? end + 1 : names.size());
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

}  // namespace

void describe_captures(std::string_view names, const std::string* values, std::size_t count,
                       std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    out += "  capture: ";
    out += next_name(names);
    out += " = ";
    out += values[i];
    out += '\n';
  }
}

std::string context_lines() {
  if (describing) return {};
  std::vector<const ContextEntry*> entries;
  for (const ContextEntry* entry = ContextEntry::innermost(); entry != nullptr; entry = entry->outer()) {
    entries.push_back(entry);
  }
  describing = true;
  std::string lines;
  try {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) (*entry)->describe(lines);
  } catch (...) {
    describing = false;
    throw;
  }
  describing = false;
  return lines;
}

}  // namespace runner::detail
