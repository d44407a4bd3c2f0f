/*
 * Checks the columns counted for whole UTF-8 strings, then for single code points on both sides of
 * the boundaries where the width changes.
 */
#include "common/display_width.h"

#include <gtest/gtest.h>

TEST(DisplayWidthTest, ColumnsOfText) {
  // Widths add up by code point: the Japanese row has five wide characters and two colons, 5 * 2 +
  // 2 = 12. A literal is split before "b" because a hex escape would otherwise take that letter as
  // another digit.
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", 0},
      {"parser::empty", 13},
      {"caf\xc3\xa9", 4},                                              // precomposed é
      {"cafe\xcc\x81", 4},                                             // e + combining acute
      {"\xe5\x90\x8d\xe5\x89\x8d::\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88", 12},  // 名前::テスト
      {"\xed\x95\x9c\xea\xb5\xad", 4},                                 // 한국
      {"\xef\xbc\xa1", 2},                                             // fullwidth A
      {"\xef\xbd\xa1", 1},                                             // halfwidth ideographic full stop
      {"\xf0\x9f\x98\x80", 2},                                         // 😀
      {"\xf0\xa0\x80\x80", 2},                                         // U+20000, plane 2
      {"a\xe2\x80\x8b" "b", 2},                                        // zero width space
      {"\xe3\x81\x8b\xe3\x82\x99", 2},                                 // か + combining voiced mark
      {"bad \xff", 5},                                                 // a byte outside UTF-8: one column
  };
  for (const auto& [text, width] : cases) EXPECT_EQ(display_width(text), width) << text;
}

TEST(DisplayWidthTest, EdgesOfTheRanges) {
  EXPECT_EQ(code_point_width(0x10FF), 1);
  EXPECT_EQ(code_point_width(0x1100), 2);
  EXPECT_EQ(code_point_width(0x115F), 2);
  // Hangul vowels from here on join the leading consonant before them, which already took two
  // columns.
  EXPECT_EQ(code_point_width(0x1160), 0);
  EXPECT_EQ(code_point_width(0x4DFF), 1);  // Yijing hexagrams lie between two wide blocks
  EXPECT_EQ(code_point_width(0x9FFF), 2);
  EXPECT_EQ(code_point_width(0xD7A3), 2);
  EXPECT_EQ(code_point_width(0xD7A4), 1);
  EXPECT_EQ(code_point_width(0xFF60), 2);
  EXPECT_EQ(code_point_width(0xFF61), 1);
  EXPECT_EQ(code_point_width(0x3FFFD), 2);
  EXPECT_EQ(code_point_width(0x40000), 1);
  EXPECT_EQ(code_point_width(0x1B), 0);
  // The block of combining marks starts at 0x0300 and ends just before 0x0370, so these two lines
  // guard its start and the first code point after it.
  EXPECT_EQ(code_point_width(0x0300), 0);
  EXPECT_EQ(code_point_width(0x0370), 1);
}
