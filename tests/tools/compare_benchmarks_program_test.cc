// tools/compare_benchmarks.py on benchmark runs in the JSON event stream.

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

// Runs the comparison script as a child process on pairs of files in a temporary directory and
// checks its exit status, table and error text. One test writes events with fixed medians, so the
// whole table can be matched exactly. The other feeds in two real bench runs, whose timings vary,
// and checks only the table's heading and one row name.
const std::string kScript = std::string(TEST_SOURCE_DIR) + "/../tools/compare_benchmarks.py";

ProgramRun compare(const std::string& before, const std::string& after, bool fail_on_slower = false) {
  RunOptions options;
  options.program = "/usr/bin/python3";
  options.argv = {"python3", kScript, before, after};
  if (fail_on_slower) options.argv.push_back("--fail-on-slower");
  return run_program(options);
}

// The median and spread are spliced in unquoted, so they must be valid JSON numbers; the name is
// not escaped.
std::string bench_line(const std::string& name, const std::string& median, const std::string& spread) {
  return "{ \"type\": \"bench\", \"event\": \"ok\", \"name\": \"" + name + "\", \"median\": " + median +
         ", \"deviation\": " + spread + ", \"iterations\": 10 }\n";
}

}  // namespace

TEST(CompareBenchmarksTest, FlagsChangesBeyondTheSpread) {
  ASSERT_TRUE(tool_installed("/usr/bin/python3", "python3"));
  TempDir dir;
  const std::string before = dir.write("before.json", "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 3 }\n" +
                                                          bench_line("steady", "100", "2") +
                                                          bench_line("regressed", "50", "1") +
                                                          bench_line("sped_up", "2000", "10") + bench_line("gone", "5", "1"));
  // steady rises by 3 with a spread of 2 on each side and must still count as the same, so a limit
  // of one spread alone would break this test. regressed rises by 30 against spreads of 1.
  const std::string after = dir.write("after.json", bench_line("steady", "103", "2") + bench_line("regressed", "80", "1") +
                                                        bench_line("sped_up", "1000", "10") + bench_line("new", "0.5", "0.1"));
  const ProgramRun run = compare(before, after);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  // Rows come out sorted by name, not in input order. The change is relative to the first file:
  // (80 - 50) / 50 gives +60.0%.
  EXPECT_EQ(run.out,
            "benchmark  before ns/iter  after ns/iter  change  verdict\n"
            "gone                 5.00              -       -  removed\n"
            "new                     -           0.50       -    added\n"
            "regressed           50.00          80.00  +60.0%   slower\n"
            "sped_up             2,000          1,000  -50.0%   faster\n"
            "steady                100            103   +3.0%     same\n");
  EXPECT_TRUE(compare(before, after, true).exited_with(1));
  // A file compared with itself has nothing slower, so the flag alone must not cause a failure.
  EXPECT_TRUE(compare(after, after, true).exited_with(0));
  const std::string broken = dir.write("broken.json", "{ not json\n");
  const ProgramRun refused = compare(before, broken);
  EXPECT_TRUE(refused.exited_with(1));
  EXPECT_NE(refused.err.find("broken.json:1: not a JSON line"), std::string::npos) << refused.err;
}

TEST(CompareBenchmarksTest, ComparesTwoRealRuns) {
  ASSERT_TRUE(tool_installed("/usr/bin/python3", "python3"));
  TempDir dir;
  std::vector<std::string> files;
  for (const char* name : {"first.json", "second.json"}) {
    RunOptions options;
    options.program = DEMO_TESTS_PATH;
    options.argv = {"demo_tests", "--bench", "marks::sums", "-Z", "unstable-options", "--format", "json"};
    options.env = {"UNSTABLE_BOOTSTRAP=1"};
    const ProgramRun run = run_program(options);
    // A failed run ends the test here, so both entries of files exist when they are indexed below.
    ASSERT_TRUE(run.exited_with(0)) << run.err;
    files.push_back(dir.write(name, run.out));
  }
  const ProgramRun run = compare(files[0], files[1]);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_TRUE(run.out.starts_with("benchmark ")) << run.out;
  // The newline and trailing space pin the match to a full name at the start of a row.
  EXPECT_NE(run.out.find("\nmarks::sums_a_thousand "), std::string::npos) << run.out;
}
