/*
 * Checks the tag expressions that choose tests: how they are parsed, how they match an entry's
 * tags, and how they are read from RUNNER_TAGS. A comma separates alternatives, a plus joins tags
 * that must all be present, and an exclamation mark rules a tag out.
 */
#include "settings/tag_selection.h"

#include <gtest/gtest.h>

#include "support/map_environment.h"

TEST(TagSelectionTest, ExpressionsAgainstTags) {
  const struct {
    const char* expression;
    const char* tags;
    bool kept;
  } cases[] = {
      {"fast", "fast db", true},
      {"fast", "slow,db", false},
      {"fast", "fastest", false},  // whole words only
      {"fast", "", false},
      {"!db", "fast db", false},
      {"!db", "fast", true},
      {"!db", "", true},
      {"fast,!db", "fast", true},
      {"fast,!db", "fast,db", false},  // ruling out wins
      {"fast,net", "net", true},        // either term
      {"fast+db", "db fast", true},     // both tags
      {"fast+db", "fast", false},
      {"fast+db,net", "net", true},
      {" fast , ,+db+ ", "fast,db", true},  // spaces and empty pieces are nothing
      {"!", "anything", true},
  };
  // An expression without wanted terms keeps whatever is not ruled out, which is why `!db` keeps
  // an entry with no tags while `fast` does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " on " + c.tags);
    EXPECT_EQ(tags_match(parse_tag_expression(c.expression), c.tags), c.kept);
  }
}

TEST(TagSelectionTest, OnlyAVariableWithATermSelects) {
  EXPECT_FALSE(env_tags(MapEnvironment{}).has_value());
  // A variable holding just separators counts as no selection at all, the same as an unset one.
  EXPECT_FALSE(env_tags(MapEnvironment{{"RUNNER_TAGS", " , "}}).has_value());
  const std::optional<TagExpression> tags = env_tags(MapEnvironment{{"RUNNER_TAGS", "a+b,!c"}});
  ASSERT_TRUE(tags.has_value());
  // Each inner vector is one alternative whose tags must all be present; ruled-out tags are stored
  // without their mark.
  EXPECT_EQ(tags->wanted, (std::vector<std::vector<std::string>>{{"a", "b"}}));
  EXPECT_EQ(tags->ruled_out, std::vector<std::string>{"c"});
}

TEST(TagSelectionTest, KeepsTaggedEntries) {
  const TestEntry registry[] = {{.name = "a", .tags = "db"}, {.name = "b", .tags = "fast"},
                                {.name = "c", .tags = "fast db"}, {.name = "d"}};
  // Entry a has db but lacks x, so the second term fails for it, and d has no tags to satisfy
  // either term. Ruling out a tag that no entry carries changes nothing.
  const TagExpression expression = parse_tag_expression("fast,db+x,!nothing");
  std::string kept;
  for (const TestEntry& entry : registry) {
    if (tags_match(expression, entry.tags)) kept += entry.name;
  }
  EXPECT_EQ(kept, "bc");
}
