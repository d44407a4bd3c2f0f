/*
 * Checks how arbitrary bytes are quoted for display and which byte strings count as UTF-8.
 */
#include "common/quote.h"

#include <gtest/gtest.h>

#include "common/utf8.h"

TEST(QuoteTest, EscapesAndInvalidBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\t\r\n", R"("\t\r\n")"},
      {std::string("\0", 1), R"("\0")"},
      {"\x1b[0m\x7f", R"("\u{1b}[0m\u{7f}")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"a\xff" "b", R"("a\xFFb")"},
      {"\xe2\x82" "A", R"("\xE2\x82A")"},         // truncated sequence
      {"\xc0\xaf", R"("\xC0\xAF")"},              // overlong
      {"\xed\xa0\x80", R"("\xED\xA0\x80")"},      // surrogate
      {"\xf4\x90\x80\x80", R"("\xF4\x90\x80\x80")"},  // past U+10FFFF
      {"\xc2\x85", R"("\u{85}")"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(quote_debug(input), expected);
  }
}

TEST(Utf8Test, Validity) {
  EXPECT_TRUE(is_valid_utf8(""));
  // F4 8F BF BF is U+10FFFF, the last code point.
  EXPECT_TRUE(is_valid_utf8("x\xf4\x8f\xbf\xbf"));
  EXPECT_FALSE(is_valid_utf8("\xff"));
  EXPECT_FALSE(is_valid_utf8("\xe2\x82"));
  EXPECT_FALSE(is_valid_utf8("\x80"));
}
