#include "entry/open_report.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/map_environment.h"

// The terminal's compiled description serves only colour, and reading it is a good part
// of a small program's start: a run looks it up only when its report is coloured.
TEST(OpenReportTest, TheTerminalIsLookedUpOnlyForColour) {
  struct Case {
    ColorMode mode;
    bool looked_up;
  };
  for (const Case c : {Case{ColorMode::Never, false}, Case{ColorMode::Always, true}}) {
    const MapEnvironment environment{{"TERM", "xterm"}, {"TERMINFO", "/nonexistent"}};
    RunSettings settings;
    settings.color_mode = c.mode;
    const RunPlan plan;
    ASSERT_TRUE(open_run_report(settings, plan, RunEnvironment{}, environment));
    const auto& reads = environment.reads();
    EXPECT_EQ(std::ranges::count(reads, "TERM") != 0, c.looked_up) << static_cast<int>(c.mode);
  }
}
