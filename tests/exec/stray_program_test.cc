// Tests that reach past their end in an in-process run: exit from a test, a thread that
// outlives its test and prints for ever, children left running. The run reports them
// and goes on, its report stays whole, and nothing is left behind.

#include <signal.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <regex>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

const std::string kFixtures = FIXTURE_DIR;

ProgramRun run_stray_tests(const std::string& threads, std::vector<std::string> args,
                           const std::string& left_behind) {
  RunOptions options;
  options.program = kFixtures + "/stray_tests";
  options.argv = {"stray_tests", "--test-threads", threads, "-Z", "unstable-options", "--force-run-in-process"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = {"UNSTABLE_BOOTSTRAP=1", "PATH=/usr/bin:/bin", "LEFT_BEHIND=" + left_behind};
  options.timeout_seconds = 20;
  return run_program(options);
}

// Processes recorded in `path` that still exist.
std::vector<pid_t> still_there(const std::string& path) {
  std::vector<pid_t> alive;
  std::ifstream file(path);
  for (pid_t pid; file >> pid;) {
    if (::kill(pid, 0) == 0 || errno != ESRCH) alive.push_back(pid);
  }
  return alive;
}

}  // namespace

TEST(StrayTestsTest, ExitFailsTheTestAndTheRunGoesOn) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  for (const char* threads : {"1", "2"}) {
    TempDir dir;
    const ProgramRun run =
        run_stray_tests(threads, {"--format", "json", "--skip", "leak::", "--skip", "processes::"}, dir / "pids");
    EXPECT_TRUE(run.exited_with(101)) << threads << ": " << run.status << " " << run.signal << "\n" << run.err;
    const std::string events = dir.write("events.json", run.out);
    const ProgramRun failed = run_checker(
        "jq", {"jq", "-r", "select(.event == \"failed\" and .type == \"test\") | .name + \": \" + .message", events});
    for (const char* expected : {"exit::exit_0: test called exit(0)\n", "exit::quick_exit_0: test called quick_exit(0)\n",
                                 "exit::from_a_thread_the_test_joins: a thread the test started called exit(3)\n"}) {
      EXPECT_NE(failed.out.find(expected), std::string::npos) << threads << ": " << expected << failed.out;
    }
    // The tests after them ran, and the summary was written.
    EXPECT_NE(run.out.find("{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 8, \"failed\": 3, "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"stdout\": \"about to exit\\ntest called exit(0)\\n\""), std::string::npos) << run.out;
  }
}

TEST(StrayTestsTest, EveryJsonLineParsesWhateverLeakedThreadsWriteAndNoChildIsLeft) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  for (const char* threads : {"1", "2"}) {
    TempDir dir;
    const ProgramRun run = run_stray_tests(threads, {"--format", "json", "--skip", "exit::"}, dir / "pids");
    EXPECT_TRUE(run.exited_with(101)) << threads << ": " << run.status << " " << run.signal << "\n" << run.err;
    const std::string events = dir.write("events.json", run.out);
    const ProgramRun parsed = run_checker("jq", {"jq", "-e", "type == \"object\"", events});
    EXPECT_TRUE(parsed.exited_with(0)) << threads << ": " << parsed.err << run.out;
    EXPECT_EQ(occurrences(parsed.out, "true\n"), occurrences(run.out, "\n")) << run.out;
    EXPECT_NE(run.out.find("{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 10, \"failed\": 1, "),
              std::string::npos)
        << run.out;
    // What the leaked thread wrote went to standard error, in every form.
    for (const char* leaked : {"{\"leaked\": <cout>", "{printf <from>", "<raw write\n", "\"cerr\n"}) {
      EXPECT_NE(run.err.find(leaked), std::string::npos) << threads << ": " << leaked;
    }
    EXPECT_EQ(occurrences(read_file(dir / "pids"), "\n"), 20u);
    EXPECT_EQ(still_there(dir / "pids"), std::vector<pid_t>()) << threads;
  }
}

TEST(StrayTestsTest, TheJunitDocumentStaysValid) {
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  const std::string schema = junit_schema();
  for (const char* threads : {"1", "2"}) {
    TempDir dir;
    const ProgramRun run = run_stray_tests(threads, {"--format", "junit"}, dir / "pids");
    EXPECT_TRUE(run.exited_with(101)) << threads;
    const std::string report = dir.write("report.xml", run.out);
    std::vector<std::string> check = {"xmllint", "--noout"};
    if (!schema.empty()) check.insert(check.end(), {"--schema", schema});
    check.push_back(report);
    const ProgramRun validated = run_checker("xmllint", check);
    EXPECT_TRUE(validated.exited_with(0)) << threads << ": " << validated.err << run.out;
    const ProgramRun failures = run_checker("xmllint", {"xmllint", "--xpath", "count(//testcase[failure])", report});
    EXPECT_EQ(failures.out, "4\n") << threads;
  }
}

TEST(StrayTestsTest, PrettyReportLinesAreTheReportsOwn) {
  for (const char* threads : {"1", "2"}) {
    TempDir dir;
    const ProgramRun run = run_stray_tests(threads, {}, dir / "pids");
    EXPECT_TRUE(run.exited_with(101)) << threads;
    // Every line is the report's: a result, a section of captured output, a summary.
    EXPECT_EQ(run.out.find("leaked"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("raw write"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\ntest result: FAILED. 10 passed; 4 failed;"), std::string::npos) << run.out;
  }
}

// A child forked by an in-process test inherits the run's handlers of ending and crash
// signals: it must end by its signal as any program would, at once, and never write the
// report bytes the run held when it forked.
TEST(StrayTestsTest, ChildrenOfATestEndByTheirOwnSignalsAndWriteNoReport) {
  for (const char* threads : {"1", "2"}) {
    for (int round = 0; round < 3; ++round) {
      RunOptions options;
      options.program = kFixtures + "/forking_tests";
      options.argv = {"forking_tests", "--test-threads", threads, "-Z", "unstable-options", "--force-run-in-process",
                      "--format", "json"};
      // A sanitized build's own handlers of faults and exits would stand in for those under test.
      options.env = {"UNSTABLE_BOOTSTRAP=1", "PATH=/usr/bin:/bin", "ASAN_OPTIONS=handle_segv=0:detect_leaks=0"};
      options.timeout_seconds = 20;
      const ProgramRun run = run_program(options);
      EXPECT_TRUE(run.exited_with(0)) << threads << ": " << run.status << "\n" << run.out << run.err;
      EXPECT_EQ(occurrences(run.out, "\"event\": \"started\""), 8u) << threads << ":\n" << run.out;
      EXPECT_EQ(occurrences(run.out, "\"type\": \"suite\", \"event\": \"ok\", \"passed\": 7,"), 1u)
          << threads << ":\n" << run.out;
    }
  }
}

TEST(StrayTestsTest, WhatMainWritesAroundAnInProcessRunGoesWhereItWasGoingAndWhole) {
  // Before the run, still in an unsynchronised std::cout, to standard output; after it,
  // to standard error, like all that reaches descriptor 1 past the report, and never cut
  // short by the end of the process, whose streams flush it last.
  for (int round = 0; round < 8; ++round) {
    RunOptions options;
    options.program = kFixtures + "/own_main_tests";
    options.argv = {"own_main_tests", "-Z", "unstable-options", "--force-run-in-process"};
    options.env = {"UNSTABLE_BOOTSTRAP=1"};
    options.timeout_seconds = 20;
    const ProgramRun run = run_program(options);
    ASSERT_TRUE(run.exited_with(101)) << run.err;
    EXPECT_EQ(run.err, "cout after the run\nprintf after the run\n") << round;
    EXPECT_TRUE(run.out.starts_with("from main\n\nrunning 1 test\n")) << run.out;
    EXPECT_EQ(run.out.find("after the run"), std::string::npos) << run.out;
  }
}
