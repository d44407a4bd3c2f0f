#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Length of the well-formed UTF-8 sequence at the start of `text` (1 to 4), or 0 when
// the first byte does not begin one: overlong forms, surrogates and code points past
// U+10FFFF are not well-formed. `code_point` receives the decoded value.
std::size_t utf8_sequence(std::string_view text, std::uint32_t& code_point);

bool is_valid_utf8(std::string_view text);

// Appends `text` to `out` one character at a time: `escape(out, code_point)` appends the
// character's escape and returns true, or returns false to keep its bytes as they are;
// each byte that does not begin a well-formed sequence goes to `invalid(out, byte)`.
// Each escaper keeps its own rules; the decoding is this one.
template <typename Escape, typename Invalid>
void append_escaped(std::string& out, std::string_view text, Escape escape, Invalid invalid) {
  while (!text.empty()) {
    std::uint32_t code_point = 0;
    const std::size_t length = utf8_sequence(text, code_point);
    if (length == 0) {
      invalid(out, static_cast<std::uint8_t>(text.front()));
      text.remove_prefix(1);
      continue;
    }
    if (!escape(out, code_point)) out.append(text.data(), length);
    text.remove_prefix(length);
  }
}

// C0 controls, DEL and the C1 controls: what would drive a terminal if written raw.
constexpr bool is_control(std::uint32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

// "\xFF": a byte that is not UTF-8, in upper-case hex.
void append_byte_escape(std::string& out, std::uint8_t byte);

// "\u{1b}": a code point in lower-case hex, no leading zeros.
void append_code_point_escape(std::string& out, std::uint32_t code_point);
