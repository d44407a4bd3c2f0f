// The parts of matchers kept out of the header: <regex> is costly to compile.

#include <runner/matchers.h>

#include <regex>

namespace runner::detail {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool text_equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool regex_matches(const std::string& pattern, std::string_view text, bool whole) {
  const std::regex expression(pattern);
  return whole ? std::regex_match(text.begin(), text.end(), expression)
               : std::regex_search(text.begin(), text.end(), expression);
}

}  // namespace runner::detail
