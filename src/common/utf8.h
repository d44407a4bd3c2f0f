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

// The bytes an escaper keeps as they are without looking: printable ASCII less its
// specials. A table, so that a run of them costs a lookup a byte.
struct PlainBytes {
  bool plain[256] = {};
};
constexpr PlainBytes printable_ascii_except(std::string_view specials) {
  PlainBytes bytes;
  for (int byte = 0x20; byte < 0x7F; ++byte) bytes.plain[byte] = specials.find(static_cast<char>(byte)) == specials.npos;
  return bytes;
}

// The length of the start of `text` that is all plain bytes.
inline std::size_t plain_prefix(std::string_view text, const PlainBytes& bytes) {
  std::size_t at = 0;
  while (at < text.size() && bytes.plain[static_cast<std::uint8_t>(text[at])]) ++at;
  return at;
}

// Appends `text` to `out`: plain bytes as they are; for every other character
// `escape(out, code_point)` appends its escape and returns true, or returns false to keep
// its bytes as they are; each byte that does not begin a well-formed sequence goes to
// `invalid(out, byte)`. Each escaper keeps its own rules; the decoding is this one.
template <typename Escape, typename Invalid>
void append_escaped(std::string& out, std::string_view text, const PlainBytes& plain, Escape escape,
                    Invalid invalid) {
  // Names and paths are mostly plain: they go out in runs, not a character at a time.
  while (!text.empty()) {
    const std::size_t run = plain_prefix(text, plain);
    out.append(text.data(), run);
    text.remove_prefix(run);
    if (text.empty()) break;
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
