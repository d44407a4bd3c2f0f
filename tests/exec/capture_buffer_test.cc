/*
 * Checks that short output comes back whole from take(), which also empties the buffer, and that a
 * flood keeps its first and last kHalf bytes around a note of how many were dropped.
 */
#include "exec/capture_buffer.h"

#include <gtest/gtest.h>

TEST(CaptureBufferTest, KeepsEverythingUpToTheBound) {
  CaptureBuffer buffer;
  EXPECT_TRUE(buffer.empty());
  EXPECT_FALSE(buffer.ends_mid_line());
  buffer.append("first ");
  EXPECT_TRUE(buffer.ends_mid_line());
  buffer.append("second\n");
  EXPECT_FALSE(buffer.ends_mid_line());
  EXPECT_EQ(buffer.take(), "first second\n");
  EXPECT_TRUE(buffer.empty());
}

TEST(CaptureBufferTest, KeepsTheHeadAndTheTailOfAFlood) {
  constexpr std::size_t kHalf = CaptureBuffer::kHalf;
  CaptureBuffer buffer;
  // Fills the head exactly, so all later bytes go to the tail.
  buffer.append(std::string(kHalf, 'h'));
  // The tail wraps around its ring several times, in pieces that straddle the wrap.
  const std::string piece = "0123456789abcdef";
  for (std::size_t written = 0; written < 3 * kHalf + 7; written += piece.size()) buffer.append(piece);
  EXPECT_TRUE(buffer.ends_mid_line());
  buffer.append("\nthe end\n");
  EXPECT_FALSE(buffer.ends_mid_line());
  const std::string kept = buffer.take();
  EXPECT_TRUE(kept.starts_with(std::string(kHalf, 'h') + "\n[... "));
  EXPECT_TRUE(kept.ends_with("bcdef\nthe end\n"));
  // The loop writes whole 16-byte pieces, hence the rounding up with + 15; the closing text adds
  // 9.
  const std::size_t total = kHalf + (3 * kHalf + 7 + 15) / 16 * 16 + 9;
  const std::string note = "[... " + std::to_string(total - 2 * kHalf) + " bytes of output omitted ...]\n";
  EXPECT_EQ(kept.substr(kHalf + 1, note.size()), note);
  // The extra 1 is the newline between the head, which ends mid-line, and the note.
  EXPECT_EQ(kept.size(), 2 * kHalf + 1 + note.size());
}
