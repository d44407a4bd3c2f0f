// GoogleTest's flags as the layer takes them, and its filter and listing.

#include <gtest/gtest.h>

#include "compat/gtest/flags.h"

using testing::internal::filter_selects;
using testing::internal::list_in_gtest_layout;
using testing::internal::take_flags;

// Patterns before the `-` select and those after it take away, with `:` between alternatives. An
// empty positive part selects everything.
TEST(GtestFilterTest, PositiveAndNegativePatterns) {
  struct Case {
    const char* filter;
    const char* name;
    bool selected;
  };
  const Case cases[] = {
      {"", "A.b", true},
      {"*", "A.b", true},
      {"A.*", "A.b", true},
      {"A.*", "AB.b", false},
      {"A.?", "A.b", true},
      {"A.?", "A.bc", false},
      {"X.*:A.b", "A.b", true},
      {"*-A.b", "A.b", false},
      {"*-A.b", "A.c", true},
      {"-*.b:*.c", "A.c", false},
      {"-*.b:*.c", "A.d", true},
      {"Prefix/*.*/1", "Prefix/Suite.Name/1", true},
      {"Prefix/*.*/1", "Prefix/Suite.Name/10", false},
      {"*a*b*", "xaxxbx", true},
      {"*a*b", "xaxxbx", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filter_selects(c.filter, c.name), c.selected) << c.filter << " on " << c.name;
  }
}

TEST(GtestFlagsTest, TranslatedToHarnessOptionsAndTakenOut) {
  std::vector<std::string> args = {"--gtest_filter=A.*-A.b", "--test-threads", "1", "--gtest_also_run_disabled_tests",
                                   "--gtest_brief=1", "--gtest_color=no", "--gtest_shuffle", "--gtest_random_seed=7",
                                   "--gtest_print_time=0", "--gtest_output=xml:out/", "--gtest_repeat=3", "extra"};
  // `take_flags` edits `args` in place: what is not a GoogleTest flag stays, in its order. The
  // program's path supplies the name for a report sent to a folder, so out/ and /bin/prog give
  // out/prog.xml.
  const auto flags = take_flags(args, "/bin/prog");
  ASSERT_TRUE(flags.has_value()) << flags.error();
  EXPECT_EQ(args, (std::vector<std::string>{"--test-threads", "1", "extra"}));
  // Shuffle and seed merge into one option with its value, and `--gtest_print_time=0` adds none.
  EXPECT_EQ(flags->options, (std::vector<std::string>{"--include-ignored", "--quiet", "--color", "never",
                                                      "--shuffle-seed", "7"}));
  EXPECT_EQ(flags->filter, "A.*-A.b");
  EXPECT_EQ(flags->xml_output, "out/prog.xml");
  EXPECT_TRUE(flags->xml_output_in_folder);
  EXPECT_EQ(flags->repeat, 3);
  EXPECT_FALSE(flags->list_tests);
}

TEST(GtestFlagsTest, FlagsThatSayNoAndDefaults) {
  // A flag set to 0 adds no option, shuffling without a seed stays a plain `--shuffle`, and `xml`
  // without a path takes the default file name.
  std::vector<std::string> args = {"--gtest_list_tests", "--gtest_also_run_disabled_tests=0", "--gtest_output=xml",
                                   "--gtest_shuffle"};
  const auto flags = take_flags(args, "prog");
  ASSERT_TRUE(flags.has_value());
  EXPECT_TRUE(flags->list_tests);
  EXPECT_EQ(flags->xml_output, "test_detail.xml");
  EXPECT_FALSE(flags->xml_output_in_folder);
  EXPECT_EQ(flags->options, std::vector<std::string>{"--shuffle"});
  EXPECT_TRUE(args.empty());
}

TEST(GtestFlagsTest, BadFlagsAreErrors) {
  // A count that is not a number, a report format other than XML, and an unknown name.
  for (const char* bad : {"--gtest_repeat=x", "--gtest_output=json:a.json", "--gtest_no_such_flag"}) {
    std::vector<std::string> args = {bad};
    const auto flags = take_flags(args, "prog");
    ASSERT_FALSE(flags.has_value()) << bad;
    EXPECT_NE(flags.error().find("gtest_"), std::string::npos) << flags.error();
  }
}

TEST(GtestListingTest, SuitesWithTheirTestsIndented) {
  // Neighbours of one suite share a heading, and the split is at the dot, so the slashes of
  // P/S.t/0 stay on their own sides. A name without a dot is left out of the listing.
  const std::vector<std::string_view> names = {"A.x", "A.y", "P/S.t/0", "P/S.t/1", "plain"};
  EXPECT_EQ(list_in_gtest_layout(names), "A.\n  x\n  y\nP/S.\n  t/0\n  t/1\n");
}
