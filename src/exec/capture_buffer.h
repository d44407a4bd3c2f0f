#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a test wrote, kept within a fixed bound: the first and the last kHalf bytes,
// with a note in place of what was dropped between them. A test that floods its
// output costs the report no more than this.
class CaptureBuffer {
 public:
  static constexpr std::size_t kHalf = 1 << 20;

  void append(std::string_view bytes);
  bool empty() const { return head_.empty(); }
  // Whether the last byte kept is not a line break: a report appended then starts a line
  // of its own.
  bool ends_mid_line() const;
  // The kept text, the note included; leaves the buffer empty.
  std::string take();

 private:
  std::string head_;
  std::string tail_;  // a ring of kHalf bytes once the head is full
  std::size_t tail_start_ = 0;  // oldest byte of the ring
  std::uint64_t dropped_ = 0;
};
