#pragma once

#include <string>
#include <string_view>

// `text` as a double-quoted string literal: backslash, double quote and control
// characters escaped (\n, \t, \r, \0, \u{1b}), and every byte that is not part of
// well-formed UTF-8 written as \xFF.
std::string quote_debug(std::string_view text);
