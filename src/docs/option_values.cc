/*
 * Reads the kind and the choices of an option's value out of its hint text, and hands the
 * generators the shown part of the table.
 */
#include "docs/option_values.h"

#include <cstddef>
#include <limits>

#include "settings/help_text.h"

ValueKind value_kind(const Option& option) {
  if (option.kind == OptionKind::Flag) return ValueKind::None;
  // Tested before the loop, where its capitals would make it Free.
  if (option.hint == "PATH") return ValueKind::File;
  for (const char c : option.hint) {
    // One other character is enough: the underscore makes n_threads Free.
    if (!((c >= 'a' && c <= 'z') || c == '-' || c == '|')) return ValueKind::Free;
  }
  return ValueKind::Choices;
}

std::vector<std::string> value_choices(const Option& option) {
  std::vector<std::string> choices;
  std::string_view rest = option.hint;
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    // For "a|b" this takes a, then b, where npos means the whole rest. A trailing bar adds no
    // empty choice.
    choices.emplace_back(rest.substr(0, bar));
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  return choices;
}

std::vector<std::string> description_lines(const Option& option) {
  // No width limit: each line of the table's text stays one line, its spacing refilled.
  return wrap_description(option.description, std::numeric_limits<std::size_t>::max());
}

std::vector<Option> shown_options() {
  return std::vector<Option>(kOptionTable.begin(), kOptionTable.begin() + kShownOptionCount);
}
