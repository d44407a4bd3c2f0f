// marks_tests, the example of run-time skips and the marks that change how a test ends,
// in every format.

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/run_program.h"

// Each row's own arguments follow the common ones. One thread keeps the results in a fixed order
// for the goldens.
TEST(MarksGoldenTest, EveryFormat) {
  const std::vector<std::string> serial = {"--test-threads", "1", "-Z", "unstable-options"};
  // The status differs by row: full runs include failing tests and end with 101, while the
  // in-process row, narrowed by two filters, and the listing end with 0.
  const struct {
    std::vector<std::string> args;
    const char* golden;
    int status;
  } cases[] = {
      {{}, "marks_pretty.txt", 101},
      {{"-q"}, "marks_terse.txt", 101},
      {{"--format", "json"}, "marks_json.txt", 101},
      {{"--format", "junit"}, "marks_junit.xml", 101},
      {{"--force-run-in-process", "skip", "death"}, "marks_pretty_in_process.txt", 0},
      {{"--list", "--format", "json"}, "marks_list_json.txt", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    // Made anew for each row, so no arguments carry over from the row before.
    RunOptions options;
    options.program = MARKS_TESTS_PATH;
    options.argv = {"marks_tests"};
    options.argv.insert(options.argv.end(), serial.begin(), serial.end());
    options.argv.insert(options.argv.end(), c.args.begin(), c.args.end());
    options.env = {"UNSTABLE_BOOTSTRAP=1"};
    const ProgramRun run = run_program(options);
    EXPECT_TRUE(run.exited_with(c.status)) << run.status << " " << run.err;
    EXPECT_EQ(run.err, "");
    // Times are masked, as they change between runs.
    expect_golden(mask_times(run.out), std::string("examples/golden/") + c.golden);
  }
}
