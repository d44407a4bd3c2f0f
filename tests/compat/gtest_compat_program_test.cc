// GoogleTest suites built against GoogleTest and against the layer: every test gets the
// same verdict under both, read from each one's XML report.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// "Suite.Name" (GoogleTest's classname and name) to passed, failed or skipped.
std::map<std::string, std::string> verdicts(const std::string& xml) {
  std::map<std::string, std::string> found;
  static const std::regex classname(R"re(\sclassname="([^"]*)")re");
  static const std::regex name(R"re(\sname="([^"]*)")re");
  for (std::size_t at = xml.find("<testcase"); at != std::string::npos; at = xml.find("<testcase", at + 1)) {
    const std::size_t head_end = xml.find('>', at);
    const std::string head = xml.substr(at, head_end - at + 1);
    const bool closed = head.ends_with("/>");
    const std::string body = closed ? std::string() : xml.substr(head_end, xml.find("</testcase>", head_end) - head_end);
    std::smatch suite, test;
    if (!std::regex_search(head, suite, classname) || !std::regex_search(head, test, name)) continue;
    std::string verdict = "passed";
    if (body.find("<failure") != std::string::npos || body.find("<error") != std::string::npos) {
      verdict = "failed";
    } else if (body.find("<skipped") != std::string::npos || head.find("status=\"notrun\"") != std::string::npos) {
      verdict = "skipped";
    }
    found[suite[1].str() + "." + test[1].str()] = verdict;
  }
  return found;
}

// A run's verdicts, and whether it exited with status 0.
struct Verdicts {
  std::map<std::string, std::string> tests;
  bool passed = false;
};

Verdicts run_for_verdicts(const std::string& program, const std::vector<std::string>& args,
                          const std::string& xml_path) {
  RunOptions options;
  options.program = std::string(COMPAT_PROGRAMS_DIR) + "/" + program;
  options.argv = {program};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.argv.push_back("--gtest_output=xml:" + xml_path);
  // Sample 10 leaks on purpose. In a sanitized build the leak check at the exit of
  // GoogleTest's own program would decide its status, which the layer's workers, ending
  // with _exit, never reach: the status compared is the suite's, not the sanitizer's.
  options.env = {"ASAN_OPTIONS=detect_leaks=0"};
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(0) || run.exited_with(1) || run.exited_with(101)) << program << ": " << run.status << "\n" << run.err;
  return {verdicts(read_file(xml_path)), run.exited_with(0)};
}

// A suite and the arguments its own main reads; the layer's program is NAME_layer unless
// named.
struct Suite {
  const char* name;
  std::vector<std::string> args;
  const char* layer = nullptr;
};

void PrintTo(const Suite& suite, std::ostream* out) {
  *out << (suite.layer != nullptr ? suite.layer : suite.name);
  for (const std::string& arg : suite.args) *out << " " << arg;
}

class GoogleTestSuiteTest : public ::testing::TestWithParam<Suite> {};

TEST_P(GoogleTestSuiteTest, SameVerdictForEveryTest) {
  TempDir dir;
  const Suite& suite = GetParam();
  const Verdicts real = run_for_verdicts(std::string(suite.name) + "_real", suite.args, dir.path() + "/real.xml");
  const std::string layer_program = suite.layer != nullptr ? suite.layer : std::string(suite.name) + "_layer";
  const Verdicts layer = run_for_verdicts(layer_program, suite.args, dir.path() + "/layer.xml");
  ASSERT_FALSE(real.tests.empty());
  EXPECT_EQ(layer.tests, real.tests);
  // Sample 9's main reads the results after the run, and passes when only the test meant
  // to fail has failed.
  EXPECT_EQ(layer.passed, real.passed);
}

INSTANTIATE_TEST_SUITE_P(Samples, GoogleTestSuiteTest,
                         ::testing::Values(Suite{"gtest_sample1", {}}, Suite{"gtest_sample2", {}},
                                           Suite{"gtest_sample3", {}}, Suite{"gtest_sample4", {}},
                                           Suite{"gtest_sample5", {}}, Suite{"gtest_sample6", {}},
                                           Suite{"gtest_sample7", {}}, Suite{"gtest_sample8", {}},
                                           Suite{"gtest_sample9", {}}, Suite{"gtest_sample9", {"--terse_output"}},
                                           Suite{"gtest_sample10", {}},
                                           Suite{"gtest_sample10", {"--check_for_leaks"}},
                                           Suite{"gtest_faults", {}},
                                           Suite{"gtest_faults", {}, "gtest_faults_layer_at_start"}));

}  // namespace

namespace {

ProgramRun run_sample1(std::vector<std::string> args) {
  RunOptions options;
  options.program = std::string(COMPAT_PROGRAMS_DIR) + "/gtest_sample1_layer";
  options.argv = {"gtest_sample1_layer"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  return run_program(options);
}

}  // namespace

TEST(GoogleTestFlagsProgramTest, FilterRepeatAndListing) {
  struct Case {
    std::vector<std::string> args;
    const char* summary;
    int runs;
  };
  const Case cases[] = {
      {{"--gtest_filter=Factorial*-*Zero"}, "2 passed; 0 failed; 0 ignored; 0 measured; 4 filtered out", 1},
      {{"--gtest_filter=Nothing*"}, "0 passed; 0 failed; 0 ignored; 0 measured; 6 filtered out", 1},
      {{"--gtest_filter=IsPrimeTest.Trivial", "--gtest_repeat=2"}, "1 passed; 0 failed", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ProgramRun run = run_sample1(c.args);
    EXPECT_TRUE(run.exited_with(0)) << run.status << " " << run.err;
    std::size_t runs = 0;
    for (std::size_t at = run.out.find(c.summary); at != std::string::npos; at = run.out.find(c.summary, at + 1)) ++runs;
    EXPECT_EQ(runs, static_cast<std::size_t>(c.runs)) << run.out;
  }
  const ProgramRun listing = run_sample1({"--gtest_list_tests", "--gtest_filter=*Prime*"});
  EXPECT_TRUE(listing.exited_with(0));
  EXPECT_EQ(listing.out, "IsPrimeTest.\n  Negative\n  Positive\n  Trivial\n");
  const ProgramRun bad = run_sample1({"--gtest_no_such_flag"});
  EXPECT_TRUE(bad.exited_with(1));
  EXPECT_EQ(bad.err, "error: unknown GoogleTest flag `--gtest_no_such_flag`\n");
}

TEST(GoogleTestFlagsProgramTest, RepeatGoesOnAfterFailedTestsAndStopsWhereARoundCannotRun) {
  RunOptions options;
  options.program = std::string(COMPAT_PROGRAMS_DIR) + "/gtest_faults_layer";
  options.argv = {"gtest_faults_layer", "--gtest_filter=Checks.NearFails:Helpers.*", "--gtest_repeat=3"};
  options.timeout_seconds = 20;
  ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(101)) << run.err;
  std::size_t rounds = 0;
  for (std::size_t at = run.out.find("test result: FAILED. 0 passed; 3 failed"); at != std::string::npos;
       at = run.out.find("test result: FAILED", at + 1)) {
    ++rounds;
  }
  EXPECT_EQ(rounds, 3u) << run.out;
  // An option the harness rejects would fail every round, for ever with a negative count.
  options.argv = {"gtest_faults_layer", "--gtest_repeat=-1", "--test-threads", "none"};
  run = run_program(options);
  EXPECT_TRUE(run.exited_with(101)) << run.status << " " << run.signal;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}
