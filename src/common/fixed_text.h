#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>

// A message assembled without allocating, for reports made where the heap cannot be
// trusted: in a signal handler, or when memory has run out. Text past the capacity is
// dropped.
class FixedText {
 public:
  FixedText& operator<<(const char* text) {
    while (*text != '\0' && length_ < sizeof text_) text_[length_++] = *text++;
    return *this;
  }

  FixedText& operator<<(std::uint64_t value) {
    char digits[20];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (count > 0 && length_ < sizeof text_) text_[length_++] = digits[--count];
    return *this;
  }

  // One write(2) to standard error; errors have nowhere to go.
  void write_to_stderr() const { (void)!::write(STDERR_FILENO, text_, length_); }

 private:
  char text_[256];
  std::size_t length_ = 0;
};
