// demo_tests, the example program with every mark and outcome, in every format and mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/golden.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Pushed by run_demo onto the environment of each run it starts, so the rows below needn't carry
// it, whether or not they pass `-Z`.
const std::string kBootstrap = "UNSTABLE_BOOTSTRAP=1";

// One run and what it must give. `golden` is a file name below examples/golden/, `status` the exit
// status. `env` holds NAME=value entries and defaults to none, so most rows can stop after the
// status.
struct Case {
  std::vector<std::string> args;
  const char* golden;
  int status;
  std::vector<std::string> env = {};
};

// Runs the example program to its end and returns its output and status. `options.argv` is the
// full argument vector, so the program's name goes in first and the caller's arguments after it;
// leaving the name out would turn the first real argument into argv[0].
ProgramRun run_demo(std::vector<std::string> args, std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = DEMO_TESTS_PATH;
  options.argv = {"demo_tests"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  options.env.push_back(kBootstrap);
  return run_program(options);
}

// Splits at newlines and drops them. A final newline adds no line of its own: "a\nb\n" and "a\nb"
// both give {"a", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Starts the program once per row and compares its standard output with that row's golden. A
// failed row doesn't stop the others, as the checks here are EXPECTs, so one run shows each format
// that changed.
TEST(DemoGoldenTest, EveryFormatAndMode) {
  // One thread, so results come in registry order. The crash tests have goldens of
  // their own: under the sanitizers they end differently.
  const std::vector<std::string> serial = {"--test-threads", "1", "--skip", "crash::"};
  // The arguments of `serial` again, with the switch that the rows for JSON, JUnit, times,
  // shuffling and fail-fast pass along with their own options.
  const std::vector<std::string> unstable = {"--test-threads", "1", "--skip", "crash::", "-Z", "unstable-options"};
  // Takes `base` by value, so `serial` and `unstable` stay as they are for the next row.
  const auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
  };
  // The status belongs to the row because the options decide it: `--bench` alone ends with 0,
  // while `--bench --test` also runs the failing tests and ends with 101.
  const Case cases[] = {
      {serial, "run_pretty.txt", 101},
      {with(serial, {"-q"}), "run_terse.txt", 101},
      {with(unstable, {"--format", "json"}), "run_json.txt", 101},
      {with(unstable, {"--format", "junit"}), "run_junit.xml", 101},
      {with(serial, {"--show-output"}), "run_pretty_show_output.txt", 101},
      {with(unstable, {"--format", "json", "--show-output"}), "run_json_show_output.txt", 101},
      {with(unstable, {"--report-time"}), "run_pretty_report_time.txt", 101},
      {with(unstable, {"--format", "json", "--report-time"}), "run_json_report_time.txt", 101},
      {with(unstable, {"--ensure-time", "timing", "arithmetic"}), "run_pretty_ensure_time.txt", 101, {"TEST_TIME_UNIT=20,50"}},
      {with(serial, {"--ignored"}), "run_pretty_ignored.txt", 101},
      {with(serial, {"--include-ignored", "output"}), "run_pretty_include_ignored.txt", 101},
      {with(serial, {"arithmetic::adds", "--exact", "--skip", "output"}), "run_pretty_exact.txt", 0},
      {with(serial, {"marks", "--skip", "sums"}), "run_pretty_filtered.txt", 101},
      {with(unstable, {"--exclude-should-panic", "marks"}), "run_pretty_no_should_panic.txt", 0},
      {with(unstable, {"--fail-fast"}), "run_pretty_fail_fast.txt", 101},
      {with(unstable, {"--shuffle-seed", "42"}), "run_pretty_seed_42.txt", 101},
      {with(unstable, {"--shuffle-seed", "42", "--format", "json"}), "run_json_seed_42.txt", 101},
      {with(serial, {"--bench"}), "run_pretty_bench.txt", 0},
      {with(serial, {"--bench", "--test"}), "run_pretty_bench_and_test.txt", 101},
      {with(serial, {"--bench", "-q"}), "run_terse_bench.txt", 0},
      {with(unstable, {"--bench", "--format", "json"}), "run_json_bench.txt", 0},
      {with(unstable, {"--bench", "--format", "junit"}), "run_junit_bench.xml", 0},
      {{"--list"}, "list_pretty.txt", 0},
      {{"--list", "-Z", "unstable-options", "--format", "json"}, "list_json.txt", 0},
      {{"--list", "--ignored"}, "list_pretty_ignored.txt", 0},
      // Tests asked for by their ignore mark are listed as tests to run.
      {{"--list", "--include-ignored", "-Z", "unstable-options", "--format", "json"}, "list_json_include_ignored.txt", 0},
  };
  // The trace holds the whole argument list, so a failure can be repeated by hand with the same
  // options.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    SCOPED_TRACE(shown);
    const ProgramRun run = run_demo(c.args, c.env);
    EXPECT_TRUE(run.exited_with(c.status)) << run.status << " " << run.err;
    // The golden covers standard output alone, so standard error needs a check of its own.
    EXPECT_EQ(run.err, "");
    // Times differ from run to run; they are masked so that the rest can be compared exactly.
    expect_golden(mask_times(run.out), std::string("examples/golden/") + c.golden);
  }
}

// The filter `crash::` selects just the tests that the other golden runs skip. One thread keeps
// their order fixed.
TEST(DemoGoldenTest, CrashesInEveryFormat) {
#ifdef RUNNER_SANITIZED
  // GTEST_SKIP returns from the test, so nothing below it runs in a sanitized build.
  GTEST_SKIP() << "the sanitizers catch these faults themselves, and report them their own way";
#endif
  const Case cases[] = {
      {{"crash::", "--test-threads", "1"}, "crash_pretty.txt", 101},
      {{"crash::", "--test-threads", "1", "-q"}, "crash_terse.txt", 101},
      {{"crash::", "--test-threads", "1", "-Z", "unstable-options", "--format", "json"}, "crash_json.txt", 101},
      {{"crash::", "--test-threads", "1", "-Z", "unstable-options", "--format", "junit"}, "crash_junit.xml", 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    const ProgramRun run = run_demo(c.args, c.env);
    EXPECT_TRUE(run.exited_with(c.status)) << run.status << " " << run.err;
    EXPECT_EQ(run.err, "");
    expect_golden(mask_times(run.out), std::string("examples/golden/") + c.golden);
  }
}

TEST(DemoGoldenTest, ColourOnTheTerminalSink) {
  // The output is captured rather than shown on a terminal, so colour is asked for outright with
  // `--color always`. The two variables fix the terminal description, so the golden doesn't depend
  // on where the tests are started.
  const ProgramRun run = run_demo({"--test-threads", "1", "--skip", "crash::", "--color", "always"},
                                  {"TERM=no-such-terminal", "MSYSCON=mintty.exe"});
  EXPECT_TRUE(run.exited_with(101));
  expect_golden(mask_times(run.out), "examples/golden/run_pretty_colour.txt");
}

TEST(DemoGoldenTest, LogFileHasALinePerResult) {
  // Must outlive the read below, since the log is written inside it.
  TempDir dir;
  const ProgramRun run = run_demo({"--test-threads", "1", "--skip", "crash::", "--logfile", dir / "demo.log"});
  EXPECT_TRUE(run.exited_with(101));
  // Compared unmasked, unlike standard output: a time added to the log's lines would make this
  // golden fail from run to run.
  expect_golden(read_file(dir / "demo.log"), "examples/golden/run.log");
}

TEST(DemoProgramTest, ThreadsReportTheSameResultsAsOneThread) {
  const ProgramRun serial = run_demo({"--test-threads", "1", "--skip", "crash::"});
  const ProgramRun parallel = run_demo({"--test-threads", "4", "--skip", "crash::"});
  EXPECT_TRUE(parallel.exited_with(101));
  // Result lines come as tests end, so only their order may differ.
  std::vector<std::string> a = lines_of(mask_times(serial.out));
  // Masked as well, or the time in the closing line would make the two runs differ.
  std::vector<std::string> b = lines_of(mask_times(parallel.out));
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  // Sorted lists still differ if a line is missing, doubled or changed, so only the order is
  // forgiven.
  EXPECT_EQ(a, b);
}

TEST(DemoProgramTest, ASeedGivesTheSameOrderEveryTime) {
  // Gives the tests in the order their result lines were printed. One thread is needed, or the
  // order would depend on which test ended first.
  const auto order = [](const std::string& seed) {
    const ProgramRun run = run_demo({"--test-threads", "1", "-Z", "unstable-options", "--shuffle-seed", seed});
    std::vector<std::string> names;
    for (const std::string& line : lines_of(run.out)) {
      // "test " is 5 characters long, so the search for a space from position 5 finds the end of
      // the name: "test arithmetic::adds ... ok" becomes "test arithmetic::adds". Asking for " ...
      // " keeps out the closing "test result:" line.
      if (line.starts_with("test ") && line.find(" ... ") != std::string::npos) names.push_back(line.substr(0, line.find(' ', 5)));
    }
    return names;
  };
  EXPECT_EQ(order("42"), order("42"));
  // Both seeds are fixed, so this gives the same answer each time and isn't left to chance.
  EXPECT_NE(order("42"), order("43"));
  // Two empty lists would pass the first comparison; the count shows that result lines were really
  // found. It changes when a test is added to the example or removed.
  EXPECT_EQ(order("42").size(), 21u);
}

// Names a test through the environment instead of a filter, and checks the status and the text
// that come back.
TEST(DemoProgramTest, OneTestRunsAloneByName) {
  struct Invocation {
    std::vector<std::string> env;
    std::vector<std::string> args;
    int status;
    const char* in_output;  // on standard output or error
  };
  // The process's own status comes through: the test that calls exit gives 3, not the 101 of a
  // failed check.
  const Invocation cases[] = {
      {{"__TEST_INVOKE=arithmetic::adds"}, {}, 0, ""},
      {{"__TEST_INVOKE=arithmetic::adds_wrongly"}, {}, 101, "CHECK(add(2, 2) == 5) failed\n  values: 4 == 5\n"},
      {{"__TEST_INVOKE=crash::calls_exit"}, {}, 3, "buffered by stdio, flushed by exit\n"},
      {{"__TEST_INVOKE=no::such_test"}, {}, 101, "no test is named no::such_test\n"},
      // Ignored and benchmark tests run too; a benchmark is measured when asked.
      {{"__TEST_INVOKE=marks::needs_network"}, {}, 101, "never runs"},
      {{"__TEST_INVOKE=marks::sums_a_thousand", "__TEST_BENCH_BENCHMARKS=1"}, {}, 0, " ns/iter (+/- "},
      // The command line is read as for a run, and its errors are reported.
      {{"__TEST_INVOKE=arithmetic::adds"}, {"--bogus"}, 101, "error: Unrecognized option: 'bogus'\n"},
  };
  for (const Invocation& c : cases) {
    // Each row puts `__TEST_INVOKE` first, so front() exists and names the test.
    SCOPED_TRACE(c.env.front());
    const ProgramRun run = run_demo(c.args, c.env);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // The streams are joined because the text may be on either one, and which of them is not
    // checked.
    EXPECT_NE((run.out + run.err).find(c.in_output), std::string::npos) << run.out << run.err;
  }
}
