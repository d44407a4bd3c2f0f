#include "entry/writer_options.h"

#include <gtest/gtest.h>

namespace {
bool terminal() { return true; }
bool not_terminal() { return false; }
// Passed where the answer must be settled without the terminal; being called at all fails the
// test.
bool must_not_ask() {
  ADD_FAILURE() << "terminal test made although the mode decides alone";
  return false;
}
}  // namespace

// The second argument counts only in Auto, where true turns colour off before the terminal is
// asked. Always gives colour in spite of it.
TEST(WriterOptionsTest, ColourDecision) {
  EXPECT_TRUE(decide_color(ColorMode::Always, true, &must_not_ask));
  EXPECT_FALSE(decide_color(ColorMode::Never, false, &must_not_ask));
  EXPECT_TRUE(decide_color(ColorMode::Auto, false, &terminal));
  EXPECT_FALSE(decide_color(ColorMode::Auto, false, &not_terminal));
  EXPECT_FALSE(decide_color(ColorMode::Auto, true, &must_not_ask));
}

TEST(WriterOptionsTest, FromTheSettings) {
  const std::pair<ReportFormat, WriterFormat> formats[] = {
      {ReportFormat::Pretty, WriterFormat::Pretty},
      {ReportFormat::Terse, WriterFormat::Terse},
      {ReportFormat::Json, WriterFormat::Json},
      {ReportFormat::Junit, WriterFormat::Junit},
  };
  for (const auto& [format, expected] : formats) {
    RunSettings settings;
    settings.report_format = format;
    EXPECT_EQ(writer_options(settings).format, expected);
  }
  RunSettings settings;
  EXPECT_FALSE(writer_options(settings).show_time);
  EXPECT_FALSE(writer_options(settings).show_output);
  // Any time option turns the times on, even one that sets no threshold.
  settings.time_thresholds = TimeThresholds{};
  // The thresholds set just above are empty, yet their presence alone must switch the times on.
  settings.show_output = true;
  const WriterOptions options = writer_options(settings, {.color_enabled = true, .name_width = 7, .multithreaded = false, .interactive = false});
  EXPECT_TRUE(options.show_time);
  EXPECT_TRUE(options.show_output);
  EXPECT_TRUE(options.colour);
  EXPECT_EQ(options.name_width, 7u);
}
