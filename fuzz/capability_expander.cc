// Capability strings come from description files anyone can put under TERMINFO: any
// string with any parameters must expand or fail with one of the expander's messages,
// quickly and into a bounded amount of output.
//
// Input: one byte giving the parameter count (mod 10), nine 4-byte little-endian
// parameters, then the capability string.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "term/capability_expander.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kHeader = 1 + 9 * 4;
// The widest single conversion: a 65535-digit precision, a sign or "0x", and no more.
constexpr std::size_t kWidestConversion = 65535 + 2;

constexpr std::string_view kMessages[] = {
    "stack is empty",
    "bad param number",
    "bad variable name in %P",
    "bad variable name in %g",
    "malformed character constant",
    "bad int constant",
    "int constant too large",
    "a non-str was used with %l",
    "non-number on stack with %s",
    "invalid format specifier",
    "format width overflow",
    "format precision overflow",
    "format width too large",
    "format precision too large",
    "division by zero",
};

bool known_message(std::string_view message) {
  for (std::string_view known : kMessages) {
    if (message == known) return true;
  }
  // "unrecognized format option " and one character, a byte shown as its code point.
  constexpr std::string_view kUnrecognized = "unrecognized format option ";
  if (!message.starts_with(kUnrecognized)) return false;
  const std::string_view shown = message.substr(kUnrecognized.size());
  if (shown.size() == 1) return static_cast<unsigned char>(shown[0]) < 0x80;
  return shown.size() == 2 && (static_cast<unsigned char>(shown[0]) & 0xFE) == 0xC2 &&
         (static_cast<unsigned char>(shown[1]) & 0xC0) == 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return -1;
  const std::size_t count = data[0] % 10;
  std::array<std::int32_t, 9> params{};
  for (std::size_t i = 0; i < 9; ++i) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < 4; ++b) bits |= std::uint32_t{data[1 + i * 4 + b]} << (8 * b);
    params[i] = static_cast<std::int32_t>(bits);
  }
  const std::string_view capability(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const std::span<const std::int32_t> given(params.data(), count);

  const auto expanded = expand_capability(capability, given);
  if (expanded) {
    require(expanded->size() <= capability.size() * kWidestConversion, "output size is bounded");
  } else {
    require(known_message(expanded.error()), "a failure has one of the known messages");
  }

  // Nothing carries over between expansions.
  require(expand_capability(capability, given) == expanded, "the same input expands the same way");

  // Without a "%" the string is copied as it stands.
  if (capability.find('%') == std::string_view::npos) {
    require(expanded && *expanded == capability, "a string without codes is copied");
  }
  return 0;
}
