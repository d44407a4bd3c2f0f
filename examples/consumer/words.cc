/*
 * Splits text in one pass from left to right; counting builds the whole list and takes its size.
 */
#include "words.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && is_space(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !is_space(text[end])) ++end;
    // After trailing blanks both indexes sit at the end, and no empty word may be added.
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

std::size_t count_words(std::string_view text) { return split_words(text).size(); }
