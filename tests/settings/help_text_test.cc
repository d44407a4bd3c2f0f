/*
 * Checks the wrapping of option descriptions and a few fixed parts of the help text by calling the
 * functions directly, without starting the program.
 */
#include "settings/help_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// "one two" has 7 characters, so it fits a width of 7 exactly and breaks at 6. A word longer than
// the width, here 60 against 54, gets a line to itself and is not cut. Line ends in the
// description stay line ends, but lines without words disappear.
TEST(HelpTextTest, WrapsDescriptionsIntoLinesOfAtMostTheWidth) {
  const std::string long_word(60, 'x');
  const struct {
    std::string description;
    std::size_t width;
    Lines expected;
  } cases[] = {
      {"", 54, {}},
      {"  \n \n", 54, {}},
      {"one two three", 54, {"one two three"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 6, {"one", "two", "three"}},
      {"a  b\t\tc", 54, {"a b c"}},
      {"first\n\n            second  line\r\nthird", 54, {"first", "second line", "third"}},
      {"ab " + long_word + " cd", 54, {"ab", long_word, "cd"}},
      {"\n  lead and trail  \n", 54, {"lead and trail"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrap_description(c.description, c.width), c.expected)
        << "description: \"" << c.description << "\" width " << c.width;
  }
}

TEST(HelpTextTest, UsageLineNamesTheProgramAsGiven) {
  EXPECT_TRUE(help_text("...").starts_with("Usage: ... [OPTIONS] [FILTERS...]\n\nOptions:\n"));
  EXPECT_TRUE(help_text("/a b/r\xc3\xa9").starts_with("Usage: /a b/r\xc3\xa9 [OPTIONS]"));
}

TEST(HelpTextTest, HiddenOptionIsNotListed) {
  const std::string text = help_text("runner");
  EXPECT_NE(text.find("--no-capture"), std::string::npos);
  EXPECT_EQ(text.find("--nocapture"), std::string::npos);
}
