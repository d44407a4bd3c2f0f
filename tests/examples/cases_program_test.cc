// cases_tests: parameterised and typed tests, each case a test like any other.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/golden.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

// The caller's arguments follow the program name, and the environment is passed on with one
// variable added.
ProgramRun run_cases(std::vector<std::string> args, std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = CASES_TESTS_PATH;
  options.argv = {"cases_tests"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  options.env.push_back("UNSTABLE_BOOTSTRAP=1");
  return run_program(options);
}

// The names of a pretty report's result lines, sorted.
std::vector<std::string> results(const std::string& report) {
  std::vector<std::string> names;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    // Finds the space before the dots and walks back over the padding: in "test a::b   ... ok" the
    // match is at 11, the last other character at 8, and "test a::b" is kept.
    const std::size_t dots = line.find(" ... ");
    // Names are padded to the longest in the run.
    if (line.starts_with("test ") && dots != std::string::npos) names.push_back(line.substr(0, line.find_last_not_of(' ', dots) + 1));
  }
  // Sorting makes lists comparable whatever order the tests ran in.
  std::sort(names.begin(), names.end());
  return names;
}

// A single thread gives the fixed order that the golden files need.
const std::vector<std::string> kSerial = {"--test-threads", "1", "-Z", "unstable-options"};

std::vector<std::string> serial_with(std::initializer_list<std::string> more) {
  std::vector<std::string> args = kSerial;
  args.insert(args.end(), more);
  return args;
}

}  // namespace

// Some cases fail by design, so a full run ends with 101, while the listing and the rows that pick
// only passing cases end with 0.
TEST(CasesGoldenTest, EveryFormat) {
  const struct {
    std::vector<std::string> args;
    const char* golden;
    int status;
  } cases[] = {
      {kSerial, "cases_pretty.txt", 101},
      {serial_with({"-q"}), "cases_terse.txt", 101},
      {serial_with({"--format", "json"}), "cases_json.txt", 101},
      {serial_with({"--format", "junit"}), "cases_junit.xml", 101},
      {{"--list"}, "cases_list.txt", 0},
      // A filter, a skip and an exact name select cases as they select tests.
      {serial_with({"zero_is_falsy", "--skip", "double"}), "cases_filtered.txt", 0},
      {serial_with({"cases::sizes_are_small/1", "--exact"}), "cases_exact.txt", 0},
      {serial_with({"--shuffle-seed", "7", "-q"}), "cases_terse_seed_7.txt", 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const ProgramRun run = run_cases(c.args);
    EXPECT_TRUE(run.exited_with(c.status)) << run.status << " " << run.err;
    EXPECT_EQ(run.err, "");
    expect_golden(mask_times(run.out), std::string("examples/golden/") + c.golden);
  }
}

TEST(CasesProgramTest, ShardsSplitTheCasesBetweenThem) {
  const std::vector<std::string> args = {"--test-threads", "1", "--include-ignored"};
  std::vector<std::string> sharded;
  for (const char* index : {"0", "1"}) {
    const std::vector<std::string> ran =
        results(run_cases(args, {"TEST_TOTAL_SHARDS=2", std::string("TEST_SHARD_INDEX=") + index}).out);
    EXPECT_FALSE(ran.empty());
    sharded.insert(sharded.end(), ran.begin(), ran.end());
  }
  // The two shards were sorted separately, so the joined list needs sorting again. Duplicates stay
  // in it, so a case run by both shards makes the lists differ.
  std::sort(sharded.begin(), sharded.end());
  const std::vector<std::string> all = results(run_cases(args).out);
  // The fixed number keeps the comparison from passing on two equally short lists.
  EXPECT_EQ(all.size(), 15u);
  EXPECT_EQ(sharded, all);
}

TEST(CasesProgramTest, HostileLabelsKeepEveryReportReadable) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  TempDir dir;
  const ProgramRun json = run_cases(serial_with({"--format", "json", "--include-ignored"}));
  const std::string events = dir.write("events.json", json.out);
  const ProgramRun checked = run_checker("jq", {"jq", "-e", "type == \"object\"", events});
  EXPECT_TRUE(checked.exited_with(0)) << checked.err;
  // The exit status of jq -e reflects only the last value, so the "true" lines are counted as
  // well: each line of the report must hold exactly one object.
  EXPECT_EQ(occurrences(checked.out, "true\n"), occurrences(json.out, "\n"));

  const std::string report = dir.write("report.xml", run_cases(serial_with({"--format", "junit"})).out);
  const ProgramRun parsed = run_checker("xmllint", {"xmllint", "--xpath", "count(//testcase)", report});
  // Ignored cases are not included in this run, yet they still appear in the report, so the count
  // is again 15.
  EXPECT_EQ(parsed.out, "15\n") << parsed.err;
  const std::string schema = junit_schema();
  // An empty path means there is no schema to check against; the validation is then left out and
  // the other checks still hold.
  if (!schema.empty()) {
    const ProgramRun validated = run_checker("xmllint", {"xmllint", "--noout", "--schema", schema, report});
    EXPECT_TRUE(validated.exited_with(0)) << validated.err;
  }
}
