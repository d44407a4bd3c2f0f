/*
 * Cuts text into trimmed views that point into the caller's characters, so that text must outlive
 * them; only the space character is trimmed.
 */
#include "common/tag_words.h"

std::string_view between_spaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string_view> tag_words(std::string_view tags) {
  std::vector<std::string_view> words;
  split_pieces(tags, " ,", [&](std::string_view word) { words.push_back(word); });
  return words;
}
