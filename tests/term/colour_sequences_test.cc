/*
 * Checks how the colour count, foreground and reset sequences are derived from a terminal entry,
 * without running the program. entry_with() builds entries from capability names, and the results
 * separate three outcomes: a sequence, nothing to write, and an expansion error.
 */
#include "term/colour_sequences.h"

#include <gtest/gtest.h>

#include "term/fallback_entry.h"

namespace {

TerminalEntry entry_with(std::map<std::string_view, std::string> strings,
                         std::map<std::string_view, std::uint32_t> numbers = {}) {
  TerminalEntry entry;
  // An empty value is still set, so it counts as present, unlike a name left out of the map.
  for (const auto& [name, value] : strings) entry.set_string(string_slot(name), value);
  for (const auto& [name, value] : numbers) entry.numbers[number_slot(name)] = value;
  return entry;
}

}  // namespace

TEST(ColourSequencesTest, ColourCountNeedsSetafAndSetab) {
  // The number alone is not enough: a missing setaf or setab gives 0, while empty ones still
  // count.
  const std::map<std::string_view, std::uint32_t> colors{{"colors", 256}};
  EXPECT_EQ(colour_count(entry_with({{"setaf", "a"}, {"setab", "b"}}, colors)), 256u);
  EXPECT_EQ(colour_count(entry_with({{"setaf", ""}, {"setab", ""}}, colors)), 256u);
  EXPECT_EQ(colour_count(entry_with({{"setaf", "a"}, {"setab", "b"}})), 0u);
  EXPECT_EQ(colour_count(entry_with({{"setaf", "a"}}, colors)), 0u);
  EXPECT_EQ(colour_count(entry_with({{"setab", "b"}}, colors)), 0u);
  EXPECT_EQ(colour_count(entry_with({{"setaf", "a"}, {"setab", "b"}}, {{"colors", 16777216}})), 16777216u);
}

TEST(ColourSequencesTest, ForegroundOnlyBelowTheColourCount) {
  // A colour equal to the count is already out of range. The last row shows that the comparison is
  // unsigned while the parameter is a signed 32-bit number: 0xFFFFFFFE passes the limit and prints
  // as -2.
  const TerminalEntry entry = entry_with({{"setaf", "<%p1%d>"}, {"setab", "x"}});
  EXPECT_EQ(foreground_sequence(entry, 8, 2), ColourSequence("<2>"));
  EXPECT_EQ(foreground_sequence(entry, 8, 7), ColourSequence("<7>"));
  EXPECT_EQ(foreground_sequence(entry, 8, 8), ColourSequence(std::nullopt));
  EXPECT_EQ(foreground_sequence(entry, 0, 0), ColourSequence(std::nullopt));
  EXPECT_EQ(foreground_sequence(entry_with({}), 8, 2), ColourSequence(std::nullopt));
  EXPECT_EQ(foreground_sequence(entry, 0xFFFFFFFF, 0xFFFFFFFE), ColourSequence("<-2>"));
}

TEST(ColourSequencesTest, ExpansionErrorsAreReturned) {
  const TerminalEntry entry = entry_with({{"setaf", "\x1b[%z"}, {"sgr0", "%p0"}});
  // A failed expansion must come back as an error, not as an absent sequence.
  EXPECT_EQ(foreground_sequence(entry, 8, 2).error(), "unrecognized format option z");
  EXPECT_EQ(reset_sequence(entry).error(), "bad param number");
}

TEST(ColourSequencesTest, ResetTakesSgr0ThenSgrThenOp) {
  // The first capability present wins, even when empty. sgr is expanded with its parameters at 0,
  // so the conditional part drops out and only "\x1b[m" remains.
  EXPECT_EQ(reset_sequence(entry_with({{"sgr0", "A"}, {"sgr", "B"}, {"op", "C"}})), ColourSequence("A"));
  EXPECT_EQ(reset_sequence(entry_with({{"sgr0", ""}, {"sgr", "B"}})), ColourSequence(""));
  EXPECT_EQ(reset_sequence(entry_with({{"sgr", "%?%p1%t\x1b[7m%;\x1b[m"}, {"op", "C"}})),
            ColourSequence("\x1b[m"));
  EXPECT_EQ(reset_sequence(entry_with({{"op", "C"}})), ColourSequence("C"));
  EXPECT_EQ(reset_sequence(entry_with({{"setaf", "a"}, {"bold", "b"}})), ColourSequence(std::nullopt));
}

TEST(ColourSequencesTest, FallbackEntry) {
  const TerminalEntry entry = fallback_entry();
  // The built-in entry behind the mintty cases of the program tests, which expect the same green
  // and reset.
  EXPECT_EQ(entry.names, std::vector<std::string>{"cygwin"});
  EXPECT_TRUE(entry.boolean_names().empty());
  EXPECT_EQ(colour_count(entry), 8u);
  EXPECT_EQ(foreground_sequence(entry, 8, 2), ColourSequence("\x1b[32m"));
  EXPECT_EQ(reset_sequence(entry), ColourSequence("\x1b[0m"));
  EXPECT_EQ(entry.string_map().at("bold"), "\x1b[1m");
  EXPECT_EQ(entry.string_map().at("setab"), "\x1b[4%p1%dm");
}
