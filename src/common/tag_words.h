#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

// `text` without the spaces around it.
std::string_view between_spaces(std::string_view text);

// Calls `each` with every non-empty piece of `text` between separators, without the
// spaces around it.
template <typename Each>
void split_pieces(std::string_view text, std::string_view separators, Each each) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of(separators), text.size());
    if (const std::string_view piece = between_spaces(text.substr(0, end)); !piece.empty()) each(piece);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// The words of a tags mark, separated by spaces or commas, in their order.
std::vector<std::string_view> tag_words(std::string_view tags);
