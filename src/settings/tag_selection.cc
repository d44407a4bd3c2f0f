/*
 * Parses tag text into groups of wanted tags and a list of ruled-out ones, then tests a test's
 * words against both.
 */
#include "settings/tag_selection.h"

#include <algorithm>

#include "common/tag_words.h"

TagExpression parse_tag_expression(std::string_view text) {
  TagExpression expression;
  split_pieces(text, ",", [&](std::string_view term) {
    // front() needs a character, so this relies on split_pieces passing on no empty piece.
    if (term.front() == '!') {
      // The rest is not split at "+", so "!a+b" rules out the one tag "a+b".
      if (const std::string_view tag = between_spaces(term.substr(1)); !tag.empty()) expression.ruled_out.emplace_back(tag);
      return;
    }
    std::vector<std::string> all;
    split_pieces(term, "+", [&](std::string_view tag) { all.emplace_back(tag); });
    // A lone "+" leaves no tags; all_of on an empty group is true, so keeping it would match every
    // test.
    if (!all.empty()) expression.wanted.push_back(std::move(all));
  });
  return expression;
}

bool tags_match(const TagExpression& expression, std::string_view tags) {
  const std::vector<std::string_view> words = tag_words(tags);
  const auto present = [&](const std::string& tag) { return std::find(words.begin(), words.end(), tag) != words.end(); };
  // A ruled-out tag wins over any wanted group.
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
