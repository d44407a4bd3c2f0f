#include "settings/tag_selection.h"

#include <algorithm>

namespace {

std::string_view between_spaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Calls `each` with every non-empty piece of `text` between separators.
template <typename Each>
void split(std::string_view text, std::string_view separators, Each each) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of(separators), text.size());
    if (const std::string_view piece = between_spaces(text.substr(0, end)); !piece.empty()) each(piece);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace

std::vector<std::string_view> tag_words(std::string_view tags) {
  std::vector<std::string_view> words;
  split(tags, " ,", [&](std::string_view word) { words.push_back(word); });
  return words;
}

TagExpression parse_tag_expression(std::string_view text) {
  TagExpression expression;
  split(text, ",", [&](std::string_view term) {
    if (term.front() == '!') {
      if (const std::string_view tag = between_spaces(term.substr(1)); !tag.empty()) expression.ruled_out.emplace_back(tag);
      return;
    }
    std::vector<std::string> all;
    split(term, "+", [&](std::string_view tag) { all.emplace_back(tag); });
    if (!all.empty()) expression.wanted.push_back(std::move(all));
  });
  return expression;
}

bool tags_match(const TagExpression& expression, std::string_view tags) {
  const std::vector<std::string_view> words = tag_words(tags);
  const auto present = [&](const std::string& tag) { return std::find(words.begin(), words.end(), tag) != words.end(); };
  if (std::any_of(expression.ruled_out.begin(), expression.ruled_out.end(), present)) return false;
  return expression.wanted.empty() ||
         std::any_of(expression.wanted.begin(), expression.wanted.end(),
                     [&](const std::vector<std::string>& all) { return std::all_of(all.begin(), all.end(), present); });
}

std::optional<TagExpression> env_tags(const Environment& environment) {
  const std::optional<std::string_view> text = environment.raw(kTagsVariable);
  if (!text) return std::nullopt;
  TagExpression expression = parse_tag_expression(*text);
  if (expression.wanted.empty() && expression.ruled_out.empty()) return std::nullopt;
  return expression;
}

void keep_tagged(std::vector<const TestEntry*>& selected, const TagExpression& expression) {
  std::erase_if(selected, [&](const TestEntry* entry) { return !tags_match(expression, entry->tags); });
}
