/*
 * Checks the parser for unsigned 64-bit numbers, covering both the values it accepts and the
 * reason it gives for each refusal. Every input is reduced to one string, so a single table can
 * hold successes and failures.
 */
#include "settings/unsigned_number.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives the number in plain decimal, so `+4` and `000` come back as `4` and `0`, or the error's
// reason when parsing fails.
std::string outcome(std::string_view text) {
  const auto number = parse_unsigned(text);
  if (!number) return std::string(number_error_reason(number.error()));
  return std::to_string(*number);
}

}  // namespace

TEST(UnsignedNumberTest, ValuesAndReasons) {
  // One leading plus is accepted but a minus never is, not even in `-0`. The largest value is 2^64
  // - 1, and leading zeros do not count towards overflow, however many digits they add.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"0", "0"},
      {"000", "0"},
      {"+0", "0"},
      {"+4", "4"},
      {"42", "42"},
      {"18446744073709551615", "18446744073709551615"},
      {"+018446744073709551615", "18446744073709551615"},
      {"", "cannot parse integer from empty string"},
      {"+", "invalid digit found in string"},
      {"++4", "invalid digit found in string"},
      {"-1", "invalid digit found in string"},
      {"-0", "invalid digit found in string"},
      {" 5", "invalid digit found in string"},
      {"5 ", "invalid digit found in string"},
      {"4a", "invalid digit found in string"},
      {"0x10", "invalid digit found in string"},
      {"\xd9\xa3", "invalid digit found in string"},  // a digit, but not an ASCII one
      {"18446744073709551616", "number too large to fit in target type"},
      {"99999999999999999999", "number too large to fit in target type"},
      // Scanned from the left: the overflow is met before the bad character.
      {"184467440737095516160x", "number too large to fit in target type"},
      {"1x84467440737095516160", "invalid digit found in string"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(outcome(text), expected) << "text: \"" << text << "\"";
  }
}
