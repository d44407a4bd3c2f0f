#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The words of `text`: runs of anything but spaces, tabs and line breaks.
std::vector<std::string> split_words(std::string_view text);

// How many words `text` holds.
std::size_t count_words(std::string_view text);
