#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Terminal columns a code point takes, whatever the locale: 2 for East Asian Wide and
// Fullwidth characters (CJK, kana, Hangul syllables, fullwidth forms, most emoji), 0 for
// combining marks, zero-width format characters and controls, 1 for the rest.
int code_point_width(std::uint32_t code_point);

// Columns `text` takes: the sum over its code points, one for each byte outside UTF-8.
std::size_t display_width(std::string_view text);
