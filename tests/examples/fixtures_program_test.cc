// fixtures_tests: set-up and tear-down per test, shared and global, seen from outside.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "support/golden.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Runs the fixtures example with the caller's arguments after the program's name. Tests that read
// the journal pass its path in `env` as FIXTURE_JOURNAL.
ProgramRun run_fixtures(std::vector<std::string> args, std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = FIXTURES_TESTS_PATH;
  options.argv = {"fixtures_tests"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  options.env.push_back("UNSTABLE_BOOTSTRAP=1");
  return run_program(options);
}

// The journal's lines ("<pid> <what>"), by process, each in the order written.
std::map<std::string, std::vector<std::string>> journal_by_process(const std::string& path) {
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) {
    // Splits at the first space only, so "4711 shared set-up" goes under "4711" as "shared
    // set-up". A line without a space is filed under itself, since npos + 1 wraps to 0.
    const std::size_t space = line.find(' ');
    lines[line.substr(0, space)].push_back(line.substr(space + 1));
  }
  return lines;
}

// Counts whole lines equal to `what`; a line that merely contains it doesn't count.
long count(const std::vector<std::string>& lines, const std::string& what) {
  return std::count(lines.begin(), lines.end(), what);
}

}  // namespace

// The plain run and the one with `--force-run-in-process` share a golden, so running tests in
// workers or in the program itself must not show in the output.
TEST(FixturesGoldenTest, EveryFormat) {
  const std::vector<std::string> serial = {"--test-threads", "1", "--skip", "crash::", "-Z", "unstable-options"};
  const auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
  };
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {serial, "fixtures_pretty.txt"},
      {with(serial, {"--format", "json"}), "fixtures_json.txt"},
      {with(serial, {"--format", "junit"}), "fixtures_junit.xml"},
      {with(serial, {"--force-run-in-process"}), "fixtures_pretty.txt"},
  };
  for (const auto& [args, golden] : cases) {
    SCOPED_TRACE(golden);
    const ProgramRun run = run_fixtures(args);
    EXPECT_TRUE(run.exited_with(101)) << run.status << " " << run.err;
    EXPECT_EQ(run.err, "");
    expect_golden(mask_times(run.out), std::string("examples/golden/") + golden);
  }
}

// With two threads the bodies may interleave, so only the ends of the journal are checked by
// position and the rest by count.
TEST(FixturesProgramTest, InOneProcessEachFixtureWrapsWhatItShould) {
  TempDir dir;
  const ProgramRun run = run_fixtures({"-Z", "unstable-options", "--force-run-in-process", "--test-threads", "2", "--skip", "crash::"},
                                     {"FIXTURE_JOURNAL=" + (dir / "journal")});
  EXPECT_TRUE(run.exited_with(101)) << run.err;
  const auto journal = journal_by_process(dir / "journal");
  // An ASSERT, because begin() is dereferenced next. One key means that a single process wrote the
  // whole journal.
  ASSERT_EQ(journal.size(), 1u);
  const std::vector<std::string>& lines = journal.begin()->second;
  // Without this, size() - 2 below could wrap around and index far outside the vector.
  ASSERT_GE(lines.size(), 3u);
  // Global around everything; the shared fixture made once and torn down before it.
  EXPECT_EQ(lines.front(), "global set-up");
  EXPECT_EQ(lines[lines.size() - 2], "shared tear-down");
  EXPECT_EQ(lines.back(), "global tear-down");
  EXPECT_EQ(count(lines, "global set-up"), 1);
  EXPECT_EQ(count(lines, "shared set-up"), 1);
  // Two bodies against one set-up show that the fixture was shared and not made again.
  EXPECT_EQ(count(lines, "shared body"), 2);
  // One per test that names it, each torn down.
  EXPECT_EQ(count(lines, "stack set-up"), 2);
  EXPECT_EQ(count(lines, "stack tear-down"), 2);
  EXPECT_EQ(count(lines, "counted tear-down"), 1);
  // A set-up that fails must keep its test's body from running.
  EXPECT_EQ(count(lines, "body after a failed set-up"), 0);
}

// Which worker gets which test isn't fixed, so the rules are checked per process and only the
// total of bodies across them.
TEST(FixturesProgramTest, EachWorkerMakesAndEndsItsOwnSharedFixtures) {
  TempDir dir;
  const ProgramRun run = run_fixtures({"--test-threads", "2", "--skip", "crash::"},
                                      {"FIXTURE_JOURNAL=" + (dir / "journal")});
  EXPECT_TRUE(run.exited_with(101)) << run.err;
  long shared = 0;
  for (const auto& [process, lines] : journal_by_process(dir / "journal")) {
    SCOPED_TRACE(process);
    // An entry exists only once a line has been pushed to it, so front() and back() are valid.
    EXPECT_EQ(lines.front(), "global set-up");
    EXPECT_EQ(lines.back(), "global tear-down");
    EXPECT_EQ(count(lines, "global set-up"), 1);
    // A worker that was given no test using the shared fixture may have none; one that ran such a
    // test must have exactly one, as checked below.
    EXPECT_LE(count(lines, "shared set-up"), 1);
    EXPECT_EQ(count(lines, "shared set-up"), count(lines, "shared tear-down"));
    if (count(lines, "shared body") != 0) {
      EXPECT_EQ(count(lines, "shared set-up"), 1);
    }
    shared += count(lines, "shared body");
  }
  // The two bodies may fall as 2 + 0 or 1 + 1. The sum also catches an empty journal, for which
  // the loop would check nothing.
  EXPECT_EQ(shared, 2);
}

TEST(FixturesProgramTest, AFixtureThatCrashesAWorkerFailsItsTestOnly) {
#ifdef RUNNER_SANITIZED
  GTEST_SKIP() << "the sanitizers report the abort their own way";
#endif
  // Two filters select four tests: the one that crashes and three that must still pass beside it.
  const ProgramRun run = run_fixtures({"--test-threads", "1", "crash::", "fixture::each"});
  EXPECT_TRUE(run.exited_with(101)) << run.err;
  // The newlines at both ends tie the match to one whole line, and ` +` allows for the padding
  // after the name.
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\ntest crash::fixture_aborts +\.\.\. FAILED\n)"))) << run.out;
  EXPECT_NE(run.out.find("3 passed; 1 failed"), std::string::npos) << run.out;
}
