// checks_tests, the example of what failed checks say, in every format.

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/run_program.h"

TEST(ChecksGoldenTest, EveryFormat) {
  const std::vector<std::string> serial = {"--test-threads", "1", "-Z", "unstable-options"};
  const struct {
    std::vector<std::string> format;
    const char* golden;
  } cases[] = {
      {{}, "checks_pretty.txt"},
      {{"-q"}, "checks_terse.txt"},
      {{"--format", "json"}, "checks_json.txt"},
      {{"--format", "junit"}, "checks_junit.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    RunOptions options;
    options.program = CHECKS_TESTS_PATH;
    options.argv = {"checks_tests"};
    options.argv.insert(options.argv.end(), serial.begin(), serial.end());
    options.argv.insert(options.argv.end(), c.format.begin(), c.format.end());
    options.env = {"UNSTABLE_BOOTSTRAP=1"};
    const ProgramRun run = run_program(options);
    EXPECT_TRUE(run.exited_with(101)) << run.status << " " << run.err;
    EXPECT_EQ(run.err, "");
    expect_golden(mask_times(run.out), std::string("examples/golden/") + c.golden);
  }
}
