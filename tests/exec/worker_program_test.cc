// Tests in reused worker processes: what one test leaves behind is gone for the next,
// results arrive whole and in order whatever the tests write around them, and every
// report stays well-formed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

const std::string kFixtures = FIXTURE_DIR;

ProgramRun run_fixture(const std::string& name, std::vector<std::string> args, std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = kFixtures + "/" + name;
  options.argv = {name, "-Z", "unstable-options"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  options.env.push_back("UNSTABLE_BOOTSTRAP=1");
  return run_program(options);
}

ProgramRun run_tool(std::vector<std::string> argv) {
  RunOptions options;
  options.program = "/usr/bin/" + argv[0];
  options.argv = std::move(argv);
  return run_program(options);
}

// A field of the result event of `test` in a JSON run, as jq reads it; fails the test
// unless every line of the run is an object.
std::string result_field(TempDir& dir, const std::string& events, const std::string& test,
                         const std::string& field) {
  const std::string path = dir.write("events.json", events);
  const ProgramRun all = run_tool({"jq", "-e", "type == \"object\"", path});
  EXPECT_TRUE(all.exited_with(0)) << all.err;
  const ProgramRun found = run_tool(
      {"jq", "-j", "select(.name == \"" + test + "\" and .event != \"started\") | ." + field + " // \"\"", path});
  EXPECT_TRUE(found.exited_with(0)) << found.err;
  return found.out;
}

const std::string kSource = "tests/exec/fixtures/worker_tests.cc:";

}  // namespace

TEST(ReusedWorkerTest, EachTestFindsTheWorkerAsTheFirstOneDid) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  TempDir dir;
  // One worker runs them all, in name order.
  const ProgramRun run = run_fixture("worker_tests", {"--test-threads", "1", "--format", "json", "clean::"},
                                     {"KEPT_VARIABLE=1", "PATH=/usr/bin:/bin"});
  EXPECT_TRUE(run.exited_with(101)) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string shown = kSource;
  EXPECT_EQ(result_field(dir, run.out, "clean::b_prints_after_they_were_closed", "stdout"),
            "cout is back\nprintf is back\ncerr is back\n" + shown + "39: shows the output\n");
  EXPECT_EQ(result_field(dir, run.out, "clean::d_prints_after_fclose", "stdout"),
            "stdout is back\nstderr is back\ncerr is back\n" + shown + "51: shows the output\n");
  // Directory, standard input, environment, stream format and fill, signal disposition as before.
  EXPECT_EQ(result_field(dir, run.out, "clean::f_finds_them_as_they_were", "stdout"),
            "255 1  7\n" + shown + "70: shows the output\n");
  EXPECT_EQ(result_field(dir, run.out, "clean::e_changes_its_surroundings", "event"), "ok");
}

TEST(ReusedWorkerTest, WhatMainLeftInTheStreamsIsWrittenOnceAndIsNoTestsOutput) {
  // An unsynchronised std::cout holds it in a buffer of its own, which the worker is
  // forked with.
  const ProgramRun run = run_fixture("own_main_tests", {});
  EXPECT_TRUE(run.exited_with(101)) << run.err;
  EXPECT_TRUE(run.out.starts_with("from main\n\nrunning 1 test\n")) << run.out;
  EXPECT_EQ(run.out.find("from main", 1), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("---- own_main::first output ----\nfirst test\n"), std::string::npos) << run.out;
  // What main writes after the run follows the report.
  EXPECT_TRUE(run.out.ends_with("\ncout after the run\nprintf after the run\n")) << run.out;
}

TEST(WholeResultsTest, OutputKeepsTheOrderItWasWrittenIn) {
  // A failed check's report starts a line of its own, after the partial line before it.
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  TempDir dir;
  const ProgramRun run = run_fixture("worker_tests", {"--format", "json", "order::"});
  EXPECT_EQ(result_field(dir, run.out, "order::partial_lines_before_failed_checks", "stdout"),
            "cout partial \n" + kSource + "75: CHECK(1 == 2) failed\n  values: 1 == 2\nprintf partial \n" + kSource +
                "77: CHECK(3 == 4) failed\n  values: 3 == 4\n");
}

TEST(WholeResultsTest, ALargeMessageArrivesWholeWhileAThreadWrites) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  const std::string expected = kSource + "86: CHECK(std::string(1 << 20, 'L') == \"short\") failed\n  values: \"" +
                               std::string(1 << 20, 'L') + "\" == \"short\"";
  // The thread's lines land in the message of a run now and then, not every time.
  for (const char* threads : {"1", "2", "1", "2"}) {
    SCOPED_TRACE(threads);
    TempDir dir;
    const ProgramRun run = run_fixture("worker_tests", {"--format", "json", "--test-threads", threads, "whole::"});
    EXPECT_TRUE(run.exited_with(101)) << run.err;
    const std::string message = result_field(dir, run.out, "whole::a_large_message_while_a_thread_writes", "message");
    EXPECT_EQ(message.size(), expected.size());
    EXPECT_TRUE(message == expected) << "the message holds something else";
    const std::string next = result_field(dir, run.out, "whole::b_the_next_test", "stdout");
    EXPECT_TRUE(next.ends_with("only this\n" + kSource + "93: shows the output\n")) << next;
    EXPECT_EQ(next.find('L'), std::string::npos) << "the message's tail went to the next test";
  }
}

TEST(WholeResultsTest, ATestThatStopsItselfFailsWithTheSignalsName) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  TempDir dir;
  const ProgramRun run = run_fixture("worker_tests", {"--format", "json", "--test-threads", "1", "stop::"});
  EXPECT_TRUE(run.exited_with(101)) << run.err;
  EXPECT_EQ(result_field(dir, run.out, "stop::raises_sigstop", "message"),
            "test stopped its process with signal SIGSTOP (Stopped (signal)), and the process was ended");
  EXPECT_EQ(result_field(dir, run.out, "stop::raises_sigtstp", "message"),
            "test stopped its process with signal SIGTSTP (Stopped), and the process was ended");
}

TEST(WholeResultsTest, AThreadThatPrintsForEverLeavesEveryReportWellFormed) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    TempDir dir;
    const ProgramRun json = run_fixture("worker_tests", {"--format", "json", "--test-threads", threads, "leak::"});
    EXPECT_TRUE(json.exited_with(101)) << json.err;
    EXPECT_EQ(result_field(dir, json.out, "leak::c_later_tests", "event"), "ok");
    const ProgramRun junit = run_fixture("worker_tests", {"--format", "junit", "--test-threads", threads, "leak::"});
    const ProgramRun cases =
        run_tool({"xmllint", "--xpath", "count(//testcase)", dir.write("report.xml", junit.out)});
    EXPECT_EQ(cases.out, "3\n") << cases.err;
  }
}

TEST(WholeResultsTest, AFloodInLargeWritesCostsNoMoreMemoryThanALittleOutput) {
  const std::string no_quarantine = "ASAN_OPTIONS=quarantine_size_mb=0";
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    const std::vector<std::string> args = {"--test-threads", threads, "megabyte"};
    const ProgramRun small = run_fixture("flood_tests", args, {"BIG_WRITES_MB=1", no_quarantine});
    const ProgramRun run = run_fixture("flood_tests", args, {"BIG_WRITES_MB=256", no_quarantine});
    EXPECT_TRUE(run.exited_with(0)) << run.out << run.err;
    EXPECT_LT(run.max_rss_kib - small.max_rss_kib, 6 * 1024) << small.max_rss_kib << " KiB, then " << run.max_rss_kib;
  }
}

TEST(TimeLimitTest, ATestIsStoppedWithinMillisecondsOfItsLimit) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  TempDir dir;
  // Critical at 2 ms: stopped at 20 ms.
  RunOptions options;
  options.program = kFixtures + "/process_tests";
  options.argv = {"process_tests", "-Z", "unstable-options", "--format", "json", "--ensure-time", "--report-time",
                  "hangs"};
  options.env = {"UNSTABLE_BOOTSTRAP=1", "TEST_TIME_UNIT=1,2"};
  // The fastest of three runs, so that a loaded machine's late wake-up is not taken for
  // the monitor's. Looking every 50 ms, it was stopped at 50 ms or later.
  double fastest = 1e9;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const ProgramRun run = run_program(options);
    EXPECT_TRUE(run.exited_with(101)) << run.err;
    EXPECT_EQ(result_field(dir, run.out, "process::hangs", "message"),
              "test did not finish within 20 ms, ten times its critical time, and was stopped");
    fastest = std::min(fastest, std::atof(result_field(dir, run.out, "process::hangs", "exec_time").c_str()));
  }
  EXPECT_GE(fastest, 0.020);
  EXPECT_LT(fastest, 0.040);
}

TEST(WholeResultsTest, EveryReportOfAMisbehavingRunIsWellFormed) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  const std::pair<const char*, std::vector<std::string>> runs[] = {
      {"worker_tests", {"clean::", "order::", "whole::", "stop::"}},
      // Closed descriptors, children left running, in a session of their own too.
      {"process_tests", {"closes", "runs_after", "forks", "leaves"}},
  };
  for (const auto& [fixture, filters] : runs) {
    for (const char* threads : {"1", "2"}) {
      SCOPED_TRACE(std::string(fixture) + ", threads " + threads);
      TempDir dir;
      std::vector<std::string> args = {"--test-threads", threads, "--format", "json"};
      args.insert(args.end(), filters.begin(), filters.end());
      const ProgramRun json = run_fixture(fixture, args, {"KEPT_VARIABLE=1", "PATH=/usr/bin:/bin"});
      EXPECT_TRUE(json.exited_with(101)) << json.err;
      const ProgramRun lines = run_tool({"jq", "-e", "type == \"object\"", dir.write("events.json", json.out)});
      EXPECT_TRUE(lines.exited_with(0)) << lines.err;
      args[3] = "junit";
      const ProgramRun junit = run_fixture(fixture, args, {"KEPT_VARIABLE=1", "PATH=/usr/bin:/bin"});
      const ProgramRun parsed = run_tool({"xmllint", "--noout", dir.write("report.xml", junit.out)});
      EXPECT_TRUE(parsed.exited_with(0)) << parsed.err;
    }
  }
}
