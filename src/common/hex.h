#pragma once

#include <cstdint>
#include <string>

inline constexpr char kHexDigits[] = "0123456789abcdef";

// `value` in lower-case hex without leading zeros: "1b", "0".
std::string lowercase_hex(std::uint32_t value);
