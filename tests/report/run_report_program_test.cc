/*
 * Runs the runner with no tests registered and compares its whole report, once as captured output
 * and once as written to a file.
 */
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// mask_elapsed() puts `{seconds}` in place of the measured time, which differs between runs, so
// the rest can be compared exactly.
constexpr const char* kEmptyRun =
    "\nrunning 0 tests\n\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; "
    "0 filtered out; finished in {seconds}s\n\n";

}  // namespace

TEST(RunReportProgramTest, NoArgumentsRunsTheEmptyRegistry) {
  const ProgramRun run = run_runner({});
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(mask_elapsed(run.out), kEmptyRun);
  EXPECT_EQ(run.err, "");
}

TEST(RunReportProgramTest, ReportWrittenToAFile) {
  TempDir dir;
  RunOptions options;
  options.stdout_mode = StdoutMode::File;
  options.stdout_path = dir / "out.txt";
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(mask_elapsed(read_file(options.stdout_path)), kEmptyRun);
}
