/*
 * Collects hex digits from the lowest up, then reverses them.
 */
#include "common/hex.h"

#include <iterator>

std::string lowercase_hex(std::uint32_t value) {
  char digits[8];
  std::size_t count = 0;
  // Runs once even for 0, giving "0".
  do {
    digits[count++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  return std::string(std::make_reverse_iterator(digits + count), std::make_reverse_iterator(digits));
}
