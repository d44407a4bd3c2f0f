// subcases_tests: every path through a test's subcases runs, from the top, and says
// where it failed.

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/run_program.h"

namespace {

// One thread fixes the order of results. The unstable options are switched on before the caller's
// arguments, which use them.
ProgramRun run_subcases(std::vector<std::string> args) {
  RunOptions options;
  options.program = SUBCASES_TESTS_PATH;
  options.argv = {"subcases_tests", "--test-threads", "1", "-Z", "unstable-options"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = {"UNSTABLE_BOOTSTRAP=1"};
  return run_program(options);
}

}  // namespace

// The first two rows share a golden, so the paths and their output must look the same from a
// worker and in-process.
TEST(SubcasesGoldenTest, EveryPathRunsAndFailuresNameTheirPath) {
  const struct {
    std::vector<std::string> args;
    const char* golden;
  } cases[] = {
      {{"--show-output"}, "subcases_pretty.txt"},
      {{"--show-output", "--force-run-in-process"}, "subcases_pretty.txt"},
      {{"--format", "json"}, "subcases_json.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const ProgramRun run = run_subcases(c.args);
    // One status serves all rows, as the example holds failing tests and no row filters them out.
    EXPECT_TRUE(run.exited_with(101)) << run.status << " " << run.err;
    EXPECT_EQ(run.err, "");
    expect_golden(mask_times(run.out), std::string("examples/golden/") + c.golden);
  }
}
