// The test-sharding protocol of distributed build systems, driven as they drive it: the
// shard variables, the shard status file and the XML report file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

// One test thread keeps the result lines in a steady order, so outputs of separate runs can be
// compared. The caller's arguments come after the fixed ones.
ProgramRun run_demo(std::vector<std::string> args, std::vector<std::string> env) {
  RunOptions options;
  options.program = DEMO_TESTS_PATH;
  options.argv = {"demo_tests", "--test-threads", "1"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  options.env.push_back("UNSTABLE_BOOTSTRAP=1");
  return run_program(options);
}

// "name result" for every result line of a pretty report, in order.
std::vector<std::string> results(const std::string& report) {
  // The name ends at the first white space, and whatever stands between it and the dots is
  // dropped: "test a::b - should panic ... ok" gives "a::b ok".
  static const std::regex line("test (\\S+)\\s.*\\.\\.\\. (.*)");
  std::vector<std::string> found;
  std::istringstream in(report);
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    if (std::regex_match(text, match, line)) found.push_back(match[1].str() + " " + match[2].str());
  }
  return found;
}

std::string filtered_out(const std::string& report) {
  static const std::regex count("; ([0-9]+) filtered out;");
  std::smatch match;
  return std::regex_search(report, match, count) ? match[1].str() : "<none>";
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Has xmllint count the test cases, so a file that is not well-formed XML fails as well. The count
// keeps the newline that xmllint prints, and on failure the text returned carries its error into
// the comparison.
std::string testcase_count(const std::string& xml_file) {
  RunOptions lint;
  lint.program = "/usr/bin/xmllint";
  lint.argv = {"xmllint", "--xpath", "count(/testsuites/testsuite/testcase)", xml_file};
  const ProgramRun run = run_program(lint);
  return run.exited_with(0) ? run.out : "<xmllint failed> " + run.err;
}

}  // namespace

TEST(ShardingProgramTest, ShardsOfARunRunEveryTestExactlyOnce) {
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  const ProgramRun whole = run_demo({}, {});
  const std::vector<std::string> all = results(whole.out);
  ASSERT_FALSE(all.empty());
  // The count the program announces must match the lines parsed, or the comparisons below would
  // rest on an incomplete list.
  ASSERT_NE(whole.out.find("\nrunning " + std::to_string(all.size()) + " tests\n"), std::string::npos) << whole.out;
  // A multiset, because a plain set would hide a test that ran in two shards. Each string holds
  // the result too, so a test must also end the same way in its shard as in the whole run.
  const std::multiset<std::string> expected(all.begin(), all.end());

  // The last total is one more than the number of tests, so at least one shard gets nothing. Such
  // a shard must still succeed, create its status file and write a report with zero test cases.
  for (const std::size_t total : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, all.size() + 1}) {
    TempDir dir;
    std::multiset<std::string> seen;
    for (std::size_t index = 0; index < total; ++index) {
      const std::string status = dir / ("status-" + std::to_string(index));
      const std::string xml = dir / ("shard-" + std::to_string(index) + ".xml");
      const ProgramRun shard = run_demo({}, {"TEST_TOTAL_SHARDS=" + std::to_string(total),
                                             "TEST_SHARD_INDEX=" + std::to_string(index),
                                             "TEST_SHARD_STATUS_FILE=" + status, "XML_OUTPUT_FILE=" + xml});
      const std::vector<std::string> ran = results(shard.out);
      // A shard answers only for its own tests: it ends with 101 if one of them failed and with 0
      // otherwise, even when another shard fails.
      const bool any_failed = shard.out.find("test result: FAILED.") != std::string::npos;
      EXPECT_TRUE(shard.exited_with(any_failed ? 101 : 0)) << shard.err;
      // No other filter is in use, so the tests left to other shards are exactly the ones counted
      // as filtered out.
      EXPECT_EQ(filtered_out(shard.out), std::to_string(all.size() - ran.size())) << shard.out;
      EXPECT_TRUE(exists(status)) << index << " of " << total;
      EXPECT_EQ(testcase_count(xml), std::to_string(ran.size()) + "\n") << index << " of " << total;
      seen.insert(ran.begin(), ran.end());
    }
    EXPECT_EQ(seen, expected) << total << " shards";
  }
}

TEST(ShardingProgramTest, XmlOutputFileHoldsTheJunitDocument) {
  TempDir dir;
  const std::string xml = dir / "test.xml";
  // The crash tests' output differs from run to run under the sanitizers.
  const ProgramRun pretty = run_demo({"--skip", "crash::"}, {"XML_OUTPUT_FILE=" + xml});
  // The demo has failing tests, and the XML file must be complete even though the run fails.
  EXPECT_TRUE(pretty.exited_with(101));
  const ProgramRun junit = run_demo({"--skip", "crash::", "-Z", "unstable-options", "--format", "junit"}, {});
  // The two documents come from separate runs, so their times have to be masked before comparing.
  EXPECT_EQ(mask_times(read_file(xml)), mask_times(junit.out));

  // A run in the JUnit format writes the same document to both places.
  const ProgramRun both =
      run_demo({"--skip", "crash::", "-Z", "unstable-options", "--format", "junit"}, {"XML_OUTPUT_FILE=" + xml});
  EXPECT_EQ(mask_times(read_file(xml)), mask_times(both.out));
}

TEST(ShardingProgramTest, StatusFileIsTouchedNotTruncated) {
  TempDir dir;
  const std::string status = dir.write("status", "kept\n");
  // Sets both file times to one second after the epoch, so that any later touch is plain to see
  // however coarse the file system's clock is.
  struct timespec old_times[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, status.c_str(), old_times, 0), 0);
  const ProgramRun run = run_demo({"arithmetic::adds", "--exact"}, {"TEST_SHARD_STATUS_FILE=" + status});
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  struct stat info {};
  ASSERT_EQ(::stat(status.c_str(), &info), 0);
  EXPECT_GT(info.st_mtim.tv_sec, 1);
  // The old content must survive: the file may be opened and its time renewed, but not emptied.
  EXPECT_EQ(read_file(status), "kept\n");
}

TEST(ShardingProgramTest, MalformedShardVariablesFailTheRunBeforeAnyOutput) {
  // Shard indexes start at 0, so with three shards the highest one accepted is 2 and an index of 3
  // is refused.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"TEST_TOTAL_SHARDS=three", "TEST_SHARD_INDEX=0"},
       "TEST_TOTAL_SHARDS is `three`, should be a positive integer."},
      {{"TEST_TOTAL_SHARDS=3", "TEST_SHARD_INDEX=-1"}, "TEST_SHARD_INDEX is `-1`, should be a number."},
      {{"TEST_TOTAL_SHARDS=3", "TEST_SHARD_INDEX=3"},
       "TEST_SHARD_INDEX is `3`, should be below TEST_TOTAL_SHARDS, which is `3`."},
  };
  for (const auto& [env, message] : cases) {
    const ProgramRun run = run_demo({}, env);
    EXPECT_TRUE(run.exited_with(101)) << message;
    // The variables must be checked before the report begins, so standard output stays empty.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("panicked at src/settings/shard.cc:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\n" + message + "\n"), std::string::npos) << run.err;
  }
}

TEST(ShardingProgramTest, ListingsShowEveryTestAndReadNoShardVariable) {
  const ProgramRun whole = run_demo({"--list"}, {});
  ASSERT_TRUE(whole.exited_with(0));
  // The second set would make a run fail, as it has a total that is no number, yet a listing must
  // succeed with the same output as without any variables.
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{"TEST_TOTAL_SHARDS=3", "TEST_SHARD_INDEX=1"},
        std::vector<std::string>{"TEST_TOTAL_SHARDS=x", "TEST_SHARD_INDEX=9"}}) {
    const ProgramRun listed = run_demo({"--list"}, env);
    EXPECT_TRUE(listed.exited_with(0)) << listed.err;
    EXPECT_EQ(listed.out, whole.out);
  }
}

TEST(ShardingProgramTest, ReportFilesThatCannotBeCreatedFailLikeTheLogFile) {
  TempDir dir;
  // The parent directory does not exist, so creating the file fails with code 2 whatever the
  // user's rights.
  const std::string missing = dir / "no-such-dir/file";
  const std::string not_found = "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }";
  for (const std::string variable : {"XML_OUTPUT_FILE", "TEST_SHARD_STATUS_FILE", "TEST_PREMATURE_EXIT_FILE"}) {
    const ProgramRun run = run_demo({}, {variable + "=" + missing});
    EXPECT_TRUE(run.exited_with(101)) << variable;
    // The files have to be opened before the first line of the report, or a failed run would
    // already have printed something.
    EXPECT_EQ(run.out, "") << variable;
    EXPECT_EQ(run.err, "error: io error when listing tests: " + not_found + "\n") << variable;
  }
}

// Bazel's --test_filter arrives as TESTBRIDGE_TEST_ONLY and selects as a name filter on
// the command line does.
TEST(ShardingProgramTest, TheBuildSystemsFilterSelectsAsANameFilterDoes) {
  const ProgramRun by_option = run_demo({"arithmetic::"}, {});
  const ProgramRun by_variable = run_demo({}, {"TESTBRIDGE_TEST_ONLY=arithmetic::"});
  EXPECT_TRUE(by_variable.exited_with(by_option.status)) << by_variable.err;
  // Makes sure the summary line with the filtered count is there, so the comparison below covers
  // that count as well.
  EXPECT_NE(by_option.out.find("filtered out"), std::string::npos);
  EXPECT_EQ(mask_elapsed(by_variable.out), mask_elapsed(by_option.out));
  // Empty, it filters nothing.
  EXPECT_EQ(results(run_demo({}, {"TESTBRIDGE_TEST_ONLY="}).out), results(run_demo({}, {}).out));
}

// TEST_PREMATURE_EXIT_FILE is there while a run is under way: a run that ends, passing or
// failing, removes it; one whose process dies leaves it as evidence.
TEST(ShardingProgramTest, ThePrematureExitFileIsLeftOnlyByARunThatDies) {
  struct Case {
    std::vector<std::string> args;
    int status;
    int signal;
    bool left;
  };
  // The same aborting test appears twice. In a worker process only the worker dies, so the run
  // goes on to report a failure and removes the file. Inside the runner's own process the abort
  // kills the run, and the file stays. The status of -1 in that row is never compared, because a
  // row with a signal checks only the signal.
  const Case cases[] = {
      {{"arithmetic::adds", "--exact"}, 0, 0, false},
      {{"crash::aborts", "--exact"}, 101, 0, false},
      {{"-Z", "unstable-options", "--force-run-in-process", "crash::aborts", "--exact"}, -1, SIGABRT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + (c.left ? ", in-process" : ""));
    // A fresh directory for each row means that a file found afterwards can only come from this
    // run.
    TempDir dir;
    const std::string file = dir / "premature";
    const ProgramRun run = run_demo(c.args, {"TEST_PREMATURE_EXIT_FILE=" + file});
    if (c.signal != 0) {
      EXPECT_EQ(run.signal, c.signal) << run.err;
    } else {
      EXPECT_TRUE(run.exited_with(c.status)) << run.err;
    }
    EXPECT_EQ(::access(file.c_str(), F_OK) == 0, c.left);
  }
}
