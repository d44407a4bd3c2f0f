/*
 * Formats numbers for reports with std::to_chars, which ignores the locale, so the decimal point
 * is a dot everywhere.
 */
#include "report/decimal_text.h"

#include <charconv>
#include <cmath>

std::string decimal_text(double value) {
  // Infinity and NaN would otherwise come out as words instead of digits.
  if (!std::isfinite(value)) value = 0;
  char buffer[400];  // the fixed form of any double fits
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string seconds_text(const Elapsed& elapsed) { return decimal_text(elapsed.as_seconds()); }
