#include "term/report_sink.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "term/compiled_entry_writer.h"
#include "support/map_environment.h"

namespace {

std::string colour_entry(std::uint32_t colors, bool wide = false) {
  SlotValues values;
  values.numbers = {{slot::kColors, colors}};
  values.strings = {{slot::kSgr0, "\x1b[m"}, {slot::kSetaf, "\x1b[3%p1%dm"}, {slot::kSetab, "\x1b[4%p1%dm"}};
  return image_of(values, wide).bytes();
}

// The system's directories stay out of the search: only `dir` is searched.
MapEnvironment isolated(const TempDir& dir, const char* term) {
  return MapEnvironment{{"TERM", term}, {"TERMINFO", dir.path()}, {"TERMINFO_DIRS", dir / "none"}};
}

}  // namespace

TEST(ReportSinkTest, TerminalSinkFromTheDescription) {
  TempDir dir;
  dir.write("f/fix8", colour_entry(8));
  dir.write("f/fix-direct", colour_entry(16777216, true));
  const ReportSink eight = open_report_sink(isolated(dir, "fix8"));
  EXPECT_TRUE(eight.is_terminal());
  EXPECT_EQ(eight.colour_count(), 8u);
  const ReportSink direct = open_report_sink(isolated(dir, "fix-direct"));
  EXPECT_TRUE(direct.is_terminal());
  EXPECT_EQ(direct.colour_count(), 16777216u);
}

TEST(ReportSinkTest, PlainSinkAndTheMinttyFallback) {
  TempDir dir;
  dir.write("f/fix-bad", colour_entry(8).substr(0, 20));
  struct Case {
    std::optional<std::string> term;
    std::optional<std::string> msyscon;
    bool terminal;
  };
  const Case cases[] = {
      {std::nullopt, "mintty.exe", false},
      {"\xFF", "mintty.exe", false},  // TERM not UTF-8: no fallback either
      {"unknown", std::nullopt, false},
      {"unknown", "mintty", false},
      {"unknown", "mintty.exe ", false},
      {"unknown", "mintty.exe", true},
      {"", "mintty.exe", true},
      {"", std::nullopt, false},
      {"fix-bad", std::nullopt, false},
      {"fix-bad", "mintty.exe", true},
  };
  for (const Case& c : cases) {
    MapEnvironment environment{{"TERMINFO", dir.path()}, {"TERMINFO_DIRS", dir / "none"}};
    if (c.term) environment.set("TERM", *c.term);
    if (c.msyscon) environment.set("MSYSCON", *c.msyscon);
    const ReportSink sink = open_report_sink(environment);
    const std::string what = c.term.value_or("<unset>") + " / " + c.msyscon.value_or("<unset>");
    EXPECT_EQ(sink.is_terminal(), c.terminal) << what;
    EXPECT_EQ(sink.colour_count(), c.terminal ? 8u : 0u) << what;
  }
}

TEST(ReportSinkTest, RejectedFirstCandidateHidesAGoodLaterOne) {
  TempDir dir;
  dir.write("first/f/fix", colour_entry(8).substr(0, 30));
  dir.write("later/f/fix", colour_entry(8));
  const ReportSink sink = open_report_sink(MapEnvironment{
      {"TERM", "fix"}, {"TERMINFO_DIRS", dir / "first" + ":" + dir / "later"}});
  EXPECT_FALSE(sink.is_terminal());
}

TEST(ReportSinkTest, ColourFailuresAreInvalidDataAndWriteNothing) {
  TerminalEntry entry;
  entry.numbers[slot::kColors] = 8;
  entry.set_string(slot::kSetaf, "%z");
  entry.set_string(slot::kSetab, "");
  entry.set_string(slot::kSgr0, "%{99999999999}");
  std::string written;
  ReportSink sink(std::make_unique<StringOutput>(written), entry);
  EXPECT_EQ(sink.set_foreground(2).error(),
            IoError::custom(ErrorKind::InvalidData, "unrecognized format option z"));
  EXPECT_EQ(sink.reset_attributes().error(),
            IoError::custom(ErrorKind::InvalidData, "int constant too large"));
  // Past the colour count the broken setaf is not even expanded.
  EXPECT_EQ(sink.set_foreground(8), IoResult<bool>(false));
  EXPECT_EQ(written, "");
}

TEST(ReportSinkTest, PlainSinkHasNoColours) {
  std::string written;
  ReportSink sink(std::make_unique<StringOutput>(written));
  EXPECT_EQ(sink.set_foreground(2), IoResult<bool>(false));
  EXPECT_EQ(sink.reset_attributes(), IoResult<bool>(false));
  EXPECT_EQ(written, "");
}
