// The parts of showing values that need no template: text, numbers, addresses, units.

#include <runner/detail/text.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

#include "common/quote.h"

namespace runner::detail {
namespace {

template <typename N>
void write_number(Text& out, N value) {
  // Without a format, to_chars writes the shortest text that reads back as the same value,
  // regardless of locale. It adds no terminator, so the length comes from the end pointer; a value
  // that did not fit would show as {?}.
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  if (error != std::errc{}) {
    out += "{?}";
    return;
  }
  out.append(text, static_cast<std::size_t>(end - text));
}

}  // namespace

// Adding nothing returns early and may leave the buffer unallocated.
void Text::append(const char* text, std::size_t size) {
  if (size == 0) return;
  if (capacity_ - size_ < size) {
    // Doubles the capacity unless the new text needs more: with capacity 10 and size 8, adding 5
    // gives 20, adding 30 gives 38. The extra byte allocated below holds the terminator and is not
    // counted.
    const std::size_t capacity = size_ + size > 2 * capacity_ ? size_ + size : 2 * capacity_;
    char* grown = static_cast<char*>(std::realloc(data_, capacity + 1));
    // A failed realloc leaves the old block valid, and data_ still points to it, so the text is
    // unchanged when this throws.
    if (grown == nullptr) throw std::bad_alloc{};
    data_ = grown;
    capacity_ = capacity;
  }
  std::memcpy(data_ + size_, text, size);
  size_ += size;
  data_[size_] = '\0';
}

void Text::release(char* data) { std::free(data); }

void write_signed(Text& out, long long value) { write_number(out, value); }
void write_unsigned(Text& out, unsigned long long value) { write_number(out, value); }
void write_floating(Text& out, double value) { write_number(out, value); }
// Kept apart from double because the shortest text depends on the type: 0.1f prints as 0.1, but
// widened to double it would print as 0.10000000149011612.
void write_floating(Text& out, float value) { write_number(out, value); }
void write_floating(Text& out, long double value) { write_number(out, value); }

void write_quoted(Text& out, TextRef text) { out += quote_debug(std::string_view(text.data, text.size)); }

void write_quoted(Text& out, char c) {
  std::string quoted = quote_debug(std::string_view(&c, 1));
  // Relies on quote_debug putting one quote at each end, which are swapped here for single ones:
  // "x" becomes 'x'.
  quoted.front() = '\'';
  quoted.back() = '\'';
  out += quoted;
}

void write_address(Text& out, const volatile void* address) {
  char text[32];
  const int size = std::snprintf(text, sizeof text, "%p", const_cast<const void*>(address));
  out.append(text, static_cast<std::size_t>(size));
}

void write_duration_unit(Text& out, long long num, long long den) {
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
  // The fraction is compared as given, not reduced. A unit outside the table is written in
  // seconds: 1/30 gives [1/30]s, and 7/1 gives [7]s.
  for (const Unit& unit : units) {
    if (unit.num == num && unit.den == den) {
      out += unit.suffix;
      return;
    }
  }
  out += '[';
  write_signed(out, num);
  if (den != 1) {
    out += '/';
    write_signed(out, den);
  }
  out += "]s";
}

// The object's type is known only to the print callback, which keeps this function free of
// templates.
void write_streamed(Text& out, void (*print)(std::ostream&, const void*), const void* object) {
  std::ostringstream stream;
  print(stream, object);
  out += std::move(stream).str();
}

}  // namespace runner::detail
