#include "report/human_report.h"

#include <gtest/gtest.h>

TEST(HumanReportTest, SecondsWithTwoDecimals) {
  const std::pair<Elapsed, const char*> cases[] = {
      {{0, 0}, "0.00"},
      {{0, 4'000'000}, "0.00"},
      {{0, 6'000'000}, "0.01"},
      {{1, 234'567'890}, "1.23"},
      {{59, 999'000'000}, "60.00"},
      {{12345, 0}, "12345.00"},
  };
  for (const auto& [elapsed, expected] : cases) {
    EXPECT_EQ(seconds_two_decimals(elapsed), expected);
  }
}

TEST(HumanReportTest, Counted) {
  EXPECT_EQ(counted(0, "test"), "0 tests");
  EXPECT_EQ(counted(1, "test"), "1 test");
  EXPECT_EQ(counted(2, "benchmark"), "2 benchmarks");
}

TEST(HumanReportTest, NameWidthCountsTheColumnsOfTheShownName) {
  struct Case {
    std::string_view name;
    bool should_panic;
    std::size_t width;
  };
  const Case cases[] = {
      {"parser::empty", false, 13},
      {"parser::empty", true, 28},      // " - should panic"
      {"caf\xc3\xa9", false, 4},        // é takes one column
      {"caf\xc3\xa9", true, 19},
      {"\xe5\x90\x8d\xe5\x89\x8d::\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88", false, 12},  // 名前::テスト, two columns each
      {"cafe\xcc\x81", false, 4},      // a combining mark takes no column
      {"a\nb", false, 4},               // shown as a\nb
      {"\x7f", false, 6},               // \u{7f}
      {"bad \xff", false, 8},           // \xFF
      {"", false, 0},
  };
  for (const Case& c : cases) {
    TestEntry test;
    test.name = c.name;
    test.should_panic = c.should_panic;
    const TestEntry* tests[] = {&test};
    EXPECT_EQ(name_width(tests), c.width) << c.name;
    // A result line pads the shown name to the width of the widest.
    const std::string start = result_line_start(test, c.width + 3);
    EXPECT_EQ(start, "test " + shown_name(test) + "    ... ") << c.name;
  }
}
