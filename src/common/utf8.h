#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Length of the well-formed UTF-8 sequence at the start of `text` (1 to 4), or 0 when
// the first byte does not begin one: overlong forms, surrogates and code points past
// U+10FFFF are not well-formed. `code_point` receives the decoded value.
std::size_t utf8_sequence(std::string_view text, std::uint32_t& code_point);

bool is_valid_utf8(std::string_view text);
