#include "common/quote.h"

#include <cstdint>

#include "common/utf8.h"

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kHexLower[] = "0123456789abcdef";

void append_unicode_escape(std::string& out, std::uint32_t code_point) {
  out += "\\u{";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kHexLower[code_point & 0xF];
    code_point >>= 4;
  } while (code_point != 0);
  while (count > 0) out += digits[--count];
  out += '}';
}

}  // namespace

std::string quote_debug(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  while (!text.empty()) {
    std::uint32_t code_point = 0;
    const std::size_t length = utf8_sequence(text, code_point);
    if (length == 0) {
      const auto byte = static_cast<std::uint8_t>(text.front());
      out += "\\x";
      out += kHexUpper[byte >> 4];
      out += kHexUpper[byte & 0xF];
      text.remove_prefix(1);
      continue;
    }
    switch (code_point) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) {
          append_unicode_escape(out, code_point);
        } else {
          out.append(text.substr(0, length));
        }
    }
    text.remove_prefix(length);
  }
  out += '"';
  return out;
}
