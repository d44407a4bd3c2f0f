// The context macros' entries: kept per thread, described only for a failure.

#include <runner/context.h>

#include <cctype>
#include <vector>

#include "api/context.h"

namespace runner::detail {

namespace {

// A check that fails while context is being described (in a value's operator<<, say)
// reports without it rather than describing it again.
thread_local bool describing = false;

// The next argument of a macro's argument text: up to the first comma outside brackets,
// quotes and character literals (and angle brackets as `angles` says), without the
// spaces around it.
enum class Angles { None, AfterAName, All };
std::string_view next_name(std::string_view& names, Angles angles) {
  int depth = 0;
  int angle_depth = 0;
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
    } else if (c == '<' && (angles == Angles::All ||
                            (angles == Angles::AfterAName && end > 0 &&
                             (std::isalnum(static_cast<unsigned char>(names[end - 1])) != 0 || names[end - 1] == '_')))) {
      ++angle_depth;
    } else if (angles != Angles::None && c == '>' && angle_depth > 0) {
      --angle_depth;
    } else if (c == ',' && depth == 0 && angle_depth == 0) {
      break;
    }
  }
  std::string_view name = names.substr(0, end);
  names.remove_prefix(end < names.size() ? end + 1 : names.size());
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

std::vector<std::string_view> split_names(std::string_view names, Angles angles) {
  std::vector<std::string_view> split;
  while (!names.empty()) split.push_back(next_name(names, angles));
  return split;
}

}  // namespace

void describe_captures(std::string_view names, const std::string* values, std::size_t count,
                       std::string& out) {
  // A comma between angle brackets may be a template's (std::pair<int, int>{}) or a
  // comparison's (a < b, c > d): the first reading that gives as many names as values
  // wins, a template's bracket being written right after its name.
  std::vector<std::string_view> split;
  for (const Angles angles : {Angles::None, Angles::AfterAName, Angles::All}) {
    split = split_names(names, angles);
    if (split.size() == count) break;
  }
  for (std::size_t i = 0; i < count; ++i) {
    out += "  capture: ";
    out += i < split.size() ? split[i] : std::string_view("?");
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
