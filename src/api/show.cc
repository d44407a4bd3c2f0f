// The parts of showing values that need no template: text, numbers, addresses, units.

#include <runner/show.h>

#include <charconv>
#include <cstdio>
#include <sstream>

#include "common/quote.h"

namespace runner::detail {
namespace {

template <typename F>
std::string shortest(F value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc{}) return "{?}";
  return std::string(text, end);
}

}  // namespace

std::string stream_to_string(void (*print)(std::ostream&, const void*), const void* object) {
  std::ostringstream out;
  print(out, object);
  return std::move(out).str();
}

std::string quote_text(std::string_view text) { return quote_debug(text); }

std::string quote_char(char c) {
  std::string quoted = quote_debug(std::string_view(&c, 1));
  quoted.front() = '\'';
  quoted.back() = '\'';
  return quoted;
}

std::string show_floating(double value) { return shortest(value); }
std::string show_floating(float value) { return shortest(value); }
std::string show_floating(long double value) { return shortest(value); }

std::string show_address(const volatile void* address) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", const_cast<const void*>(address));
  return text;
}

std::string show_duration(std::string count, long long num, long long den) {
  struct Unit {
    long long num, den;
    const char* suffix;
  };
  // The suffixes std::chrono's operator<< writes.
  static constexpr Unit units[] = {
      {1, 1'000'000'000'000'000'000, "as"}, {1, 1'000'000'000'000'000, "fs"}, {1, 1'000'000'000'000, "ps"},
      {1, 1'000'000'000, "ns"}, {1, 1'000'000, "\u00b5s"}, {1, 1'000, "ms"}, {1, 100, "cs"}, {1, 10, "ds"},
      {1, 1, "s"}, {10, 1, "das"}, {100, 1, "hs"}, {1'000, 1, "ks"}, {60, 1, "min"}, {3'600, 1, "h"},
      {86'400, 1, "d"},
  };
  for (const Unit& unit : units) {
    if (unit.num == num && unit.den == den) return count + unit.suffix;
  }
  if (den == 1) return count + "[" + std::to_string(num) + "]s";
  return count + "[" + std::to_string(num) + "/" + std::to_string(den) + "]s";
}

}  // namespace runner::detail
