#pragma once

#include <cstdint>
#include <string_view>

#include "common/result.h"

// Why a text is not an unsigned number; the first problem met from the left decides.
enum class NumberError : std::uint8_t {
  Empty,         // no characters at all
  InvalidDigit,  // anything but an optional leading "+" and ASCII digits
  TooLarge,      // beyond 18446744073709551615
};

// An optional single "+" followed by one or more ASCII digits, fitting in 64 bits.
Result<std::uint64_t, NumberError> parse_unsigned(std::string_view text);

// The reason text command-line messages quote after "error: ".
std::string_view number_error_reason(NumberError error);
