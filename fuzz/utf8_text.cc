// Argument and environment bytes are decoded as UTF-8 and shown quoted in fatal reports:
// the decoder must agree with a plain reading of the encoding rules, and the quoted form
// must give back exactly the bytes it was made from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/quote.h"
#include "common/utf8.h"
#include "fuzz_check.h"

namespace {

// Decodes by the textbook rule: the lead byte's high bits give the length, continuation
// bytes are 10xxxxxx, and the value must need that length and be a scalar value.
std::size_t reference_sequence(std::string_view text, std::uint32_t& code_point) {
  // Reads text[0] unchecked, so callers must pass at least one byte; the fuzz loop does, as it
  // stops at the end of the text.
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length;
  std::uint32_t value;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    // A continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above cannot start a sequence;
    // length 0 means invalid.
    return 0;
  }
  // A sequence cut off by the end of the text is rejected here, before the loop indexes past it.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (byte & 0x3F);
  }
  // Indexed by length; entries 0 and 1 are only padding, since single bytes have already returned.
  // C0 80 decodes to 0, below 0x80, so it is rejected as overlong, and ED A0 80 gives the
  // surrogate 0xD800.
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  // Written only on success, so a rejected sequence leaves the caller's value untouched.
  code_point = value;
  return length;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The inverse of the decoding above: 0xE9 takes two bytes, C3 (0xC0 | 3) and A9 (0x80 | 0x29).
void append_utf8(std::string& out, std::uint32_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

// Reads a quoted literal back into bytes; nothing when it is not one.
std::optional<std::string> unquote(std::string_view quoted) {
  // The size test matters for a lone quote, which is both front and back.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    // Steps onto the escape letter; a backslash with nothing after it is malformed.
    if (++i == quoted.size()) return std::nullopt;
    switch (quoted[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '0': out += '\0'; break;
      case 'x': {
        if (i + 2 >= quoted.size()) return std::nullopt;
        const int high = hex_digit(quoted[i + 1]);
        const int low = hex_digit(quoted[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      case 'u': {
        if (i + 1 >= quoted.size() || quoted[i + 1] != '{') return std::nullopt;
        const std::size_t close = quoted.find('}', i + 2);
        // One to six digits are accepted, which keeps the value within 24 bits, so the
        // accumulation below cannot overflow.
        if (close == std::string_view::npos || close == i + 2 || close - i - 2 > 6) {
          return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t j = i + 2; j < close; ++j) {
          const int digit = hex_digit(quoted[j]);
          if (digit < 0) return std::nullopt;
          value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        append_utf8(out, value);
        // Leaves i on the closing brace; the loop's increment moves past it.
        i = close;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  bool valid = true;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Both start outside the Unicode range, so a decoder that returns a length without storing a
    // code point fails the comparison.
    std::uint32_t got = 0xFFFFFFFF;
    std::uint32_t want = 0xFFFFFFFF;
    const std::size_t length = utf8_sequence(text.substr(at), got);
    const std::size_t expected = reference_sequence(text.substr(at), want);
    require(length == expected && (length == 0 || got == want), "decoding agrees with the encoding rules");
    if (length == 0) valid = false;
    // The loop adds the last step itself. An invalid byte also advances by one, so decoding is
    // compared again from the very next byte.
    if (length > 1) at += length - 1;
  }
  // Empty input skips the loop and must count as valid.
  require(is_valid_utf8(text) == valid, "validity agrees with decoding");

  const std::string quoted = quote_debug(text);
  require(is_valid_utf8(quoted), "the quoted form is UTF-8");
  const std::optional<std::string> back = unquote(quoted);
  require(back && *back == text, "the quoted form reads back as the original bytes");
  return 0;
}
