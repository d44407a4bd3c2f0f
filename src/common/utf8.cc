/*
 * Decodes UTF-8 from the front of a view, one sequence at a time, and writes the hex escapes for
 * what should not go out raw. utf8_sequence does all the checking; is_valid_utf8 and the header's
 * append_escaped step forward by the length it returns. On 0 the first gives up, while the second
 * passes on one byte and continues.
 */
#include "common/utf8.h"

#include "common/hex.h"

std::size_t utf8_sequence(std::string_view text, std::uint32_t& code_point) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t length;
  std::uint32_t value;
  std::uint8_t low = 0x80;  // range of the second byte, which rules out overlongs,
  std::uint8_t high = 0xBF;  // surrogates and values past U+10FFFF
  // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    // After E0, a second byte below A0 would encode a value under U+0800; after ED, one above 9F
    // would give a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t b = byte(i);
    const std::uint8_t min = i == 1 ? low : 0x80;
    const std::uint8_t max = i == 1 ? high : 0xBF;
    if (b < min || b > max) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (b & 0x3Fu);
  }
  // Reached only by a well-formed sequence: on a return of 0 the caller's variable is untouched.
  code_point = value;
  return length;
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    std::uint32_t code_point;
    const std::size_t length = utf8_sequence(text, code_point);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

void append_byte_escape(std::string& out, std::uint8_t byte) {
  const auto upper = [](char digit) { return digit >= 'a' ? static_cast<char>(digit - 'a' + 'A') : digit; };
  out += "\\x";
  out += upper(kHexDigits[byte >> 4]);
  out += upper(kHexDigits[byte & 0xF]);
}

void append_code_point_escape(std::string& out, std::uint32_t code_point) {
  out += "\\u{";
  out += lowercase_hex(code_point);
  out += '}';
}
