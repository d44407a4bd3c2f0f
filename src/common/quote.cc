/*
 * Wraps text in double quotes, leaving the walk over it to append_escaped, which is given the
 * plain bytes and the two escape routines.
 */
#include "common/quote.h"

#include <cstdint>

#include "common/utf8.h"

std::string quote_debug(std::string_view text) {
  std::string out;
  // Room for the text and both quotes; escapes can still make it grow.
  out.reserve(text.size() + 2);
  out += '"';
  const auto escape = [](std::string& to, std::uint32_t code_point) {
    switch (code_point) {
      case '"': to += "\\\""; return true;
      case '\\': to += "\\\\"; return true;
      case '\n': to += "\\n"; return true;
      case '\r': to += "\\r"; return true;
      case '\t': to += "\\t"; return true;
      case '\0': to += "\\0"; return true;
      default:
        // False means that no escape was written.
        if (!is_control(code_point)) return false;
        append_code_point_escape(to, code_point);
        return true;
    }
  };
  // Quote and backslash are printable but need escaping.
  static constexpr PlainBytes kPlain = printable_ascii_except("\"\\");
  append_escaped(out, text, kPlain, escape, append_byte_escape);
  out += '"';
  return out;
}
