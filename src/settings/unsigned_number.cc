/*
 * Parses decimal text into 64 bits and words each kind of failure.
 */
#include "settings/unsigned_number.h"

#include <limits>

Result<std::uint64_t, NumberError> parse_unsigned(std::string_view text) {
  if (text.empty()) return std::unexpected(NumberError::Empty);
  std::string_view digits = text;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    // A lone "+" is an invalid digit, not an empty text.
    if (digits.empty()) return std::unexpected(NumberError::InvalidDigit);
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::unexpected(NumberError::InvalidDigit);
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently. After
    // 1844674407370955161 a 5 still fits, while a 6 lowers the bound to 1844674407370955160 and is
    // refused.
    if (value > (kMax - digit) / 10) return std::unexpected(NumberError::TooLarge);
    value = value * 10 + digit;
  }
  return value;
}

std::string_view number_error_reason(NumberError error) {
  switch (error) {
    case NumberError::Empty:
      return "cannot parse integer from empty string";
    case NumberError::InvalidDigit:
      return "invalid digit found in string";
    case NumberError::TooLarge:
      return "number too large to fit in target type";
  }
  // Reached only by a value outside the enumerators.
  return "invalid digit found in string";
}
