// Run-time skips, time-outs, death tests and retries, in worker processes and in-process, on one
// thread and two: the verdict and message of each test, the counts, and reports that
// stay well-formed.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

// Runs mark_tests with the unstable options on and hands it scratch through MARK_TESTS_DIR. Runs
// that include the retry tests pass a real, empty directory; the default path serves runs narrowed
// to tests of other groups.
ProgramRun run_marks(std::vector<std::string> args, const std::string& scratch = "/nonexistent",
                     std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = std::string(FIXTURE_DIR) + "/mark_tests";
  options.argv = {"mark_tests", "-Z", "unstable-options"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  options.env.insert(options.env.end(), {"UNSTABLE_BOOTSTRAP=1", "MARK_TESTS_DIR=" + scratch});
  return run_program(options);
}

struct Verdict {
  std::string event;
  std::string message;  // line breaks as \n
  // The text null null stands for a result whose JSON has neither field.
  std::string attempts;  // "flaky attempts", when it ran more than once
};

// Each test's result event; fails the test unless every line is a JSON object.
std::map<std::string, Verdict> verdicts(TempDir& dir, const std::string& events) {
  const std::string path = dir.write("events.json", events);
  // -s gathers the whole output into one array, so a single malformed line fails the command. An
  // empty output would pass, since all is true of an empty array; the caller's count of results
  // catches that.
  const ProgramRun objects = run_checker("jq", {"jq", "-e", "-s", "all(type == \"object\")", path});
  EXPECT_TRUE(objects.exited_with(0)) << objects.out << objects.err;
  // @tsv writes a tab or line break inside a field as \t or \n, so every result stays on one line
  // and the real tabs are exactly the column borders. A missing message becomes an empty column.
  const ProgramRun rows = run_checker(
      "jq", {"jq", "-r", "select(.type == \"test\" and .event != \"started\") | [.name, .event, .message // \"\", \"\\(.flaky) \\(.attempts)\"] | @tsv",
             path});
  EXPECT_TRUE(rows.exited_with(0)) << rows.err;
  std::map<std::string, Verdict> found;
  std::istringstream in(rows.out);
  for (std::string row; std::getline(in, row);) {
    // Three tabs part the four columns. For skip::in_body the first is at 13 and the second at 21,
    // so the event is the 7 characters from 14, ignored.
    const std::size_t first = row.find('\t');
    const std::size_t second = row.find('\t', first + 1);
    const std::size_t third = row.find('\t', second + 1);
    found[row.substr(0, first)] = {row.substr(first + 1, second - first - 1),
                                   row.substr(second + 1, third - second - 1), row.substr(third + 1)};
  }
  return found;
}

struct Expected {
  const char* name;
  const char* worker_event;
  const char* worker_message;  // contained in the message
  const char* in_process_event;  // empty: not run in-process
  const char* in_process_message;
  const char* attempts = "null null";  // flaky and attempts in the JSON result
};

// One row for each test outside the tags group. The passed and failed totals in the test below are
// counted from these rows, so a change here can mean a change there.
const Expected kExpected[] = {
    {"skip::in_body", "ignored", "not on this machine", "ignored", "not on this machine"},
    {"skip::without_reason", "ignored", "", "ignored", ""},
    {"skip::from_a_thread", "ignored", "the thread found no device", "ignored", "the thread found no device"},
    {"skip::after_a_failure", "failed", "CHECK(1 + 1 == 3) failed", "failed", "CHECK(1 + 1 == 3) failed"},
    {"skip::should_panic", "ignored", "skipped before it could fail", "ignored", "skipped before it could fail"},
    {"timeout::overruns", "failed", "test did not finish within its time-out of 100 ms, and was stopped", "failed",
     "past its time-out of 100 ms"},
    {"timeout::within", "ok", "", "ok", ""},
    {"death::exits", "ok", "", "ignored", "death test, run only in worker processes"},
    {"death::aborts", "ok", "", "ignored", "death test, run only in worker processes"},
    {"death::returns", "failed", "test returned, but it is marked exits_with(1): its process was to end that way",
     "ignored", "death test"},
    {"death::wrong_status", "failed", "test ended its process: exit status 2, but it is marked exits_with(1)",
     "ignored", "death test"},
    {"death::wrong_signal", "failed", "test ended its process: signal SIGTERM (Terminated), but it is marked "
     "killed_by(SIGABRT)", "ignored", "death test"},
    {"plain::after_the_others", "ok", "", "ok", ""},
    {"retry::fails_once", "ok", "flaky: passed on attempt 2 of 3; the one before failed: ", "ok",
     "flaky: passed on attempt 2 of 3; the one before failed: ", "true 2"},
    {"retry::always_fails", "failed", "broken for good", "failed", "broken for good", "false 3"},
    // A crash in-process would end the run: only workers retry it.
    {"retry::crashes_once", "ok", "the one before failed: test ended its process: signal SIGABRT", "", "",
     "true 2"},
};

}  // namespace

TEST(MarkProgramTest, VerdictsInEveryModeAndThreadCount) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  TempDir dir;
  for (const bool in_process : {false, true}) {
    for (const std::string threads : {"1", "2"}) {
      std::vector<std::string> args = {"--format", "json", "--test-threads", threads, "--skip", "tags::"};
      // A crash in-process would end the run and lose the results after it, so that test is left
      // out and one result fewer is expected.
      if (in_process) args.insert(args.end(), {"--force-run-in-process", "--skip", "retry::crashes_once"});
      SCOPED_TRACE((in_process ? "in-process, threads " : "workers, threads ") + threads);
      // A new directory for each of the four runs keeps what the fixture leaves in one from
      // reaching the next.
      TempDir scratch;
      const ProgramRun run = run_marks(args, scratch.path());
      EXPECT_TRUE(run.exited_with(101)) << run.status << run.err;
      const std::map<std::string, Verdict> found = verdicts(dir, run.out);
      EXPECT_EQ(found.size(), std::size(kExpected) - (in_process ? 1 : 0));
      for (const Expected& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        if (in_process && std::string(expected.in_process_event).empty()) continue;
        const auto verdict = found.find(expected.name);
        // Stops the test here, because the lines below read through the iterator.
        ASSERT_NE(verdict, found.end());
        EXPECT_EQ(verdict->second.attempts, expected.attempts);
        EXPECT_EQ(verdict->second.event, in_process ? expected.in_process_event : expected.worker_event);
        const std::string message = in_process ? expected.in_process_message : expected.worker_message;
        // An empty expectation has to be compared for equality: searching for an empty string
        // succeeds in every message.
        if (message.empty()) {
          EXPECT_EQ(verdict->second.message, "");
        } else {
          EXPECT_NE(verdict->second.message.find(message), std::string::npos) << verdict->second.message;
        }
      }
      // A retried test counts once, by its final verdict. Workers give 16 results, 6 passed and 6
      // failed, which leaves 4 ignored; in-process there are 15, with 3 and 3, which leaves 9: the
      // same four skips and the five death tests.
      const std::size_t passed = in_process ? 3 : 6;
      const std::size_t failed = in_process ? 3 : 6;
      const std::size_t ignored = found.size() - passed - failed;
      EXPECT_NE(run.out.find("\"passed\": " + std::to_string(passed) + ", \"failed\": " + std::to_string(failed) +
                             ", \"ignored\": " + std::to_string(ignored) + ","),
                std::string::npos)
          << run.out;
    }
  }
}

TEST(MarkProgramTest, AStoppedTestEndsAtItsTimeOut) {
  // The overrunning test sleeps 600 ms; stopped at its 100 ms time-out, it reports less.
  const ProgramRun run = run_marks({"--format", "json", "--report-time", "timeout::overruns"});
  TempDir dir;
  const std::string path = dir.write("events.json", run.out);
  const ProgramRun time = run_checker(
      "jq", {"jq", "-r", "select(.event == \"failed\") | .exec_time", path});
  // std::stod throws on an empty string, so a run without a failed event has to stop here, where
  // its output is shown.
  ASSERT_FALSE(time.out.empty()) << run.out;
  // In seconds, between the 0.1 of the time-out and the 0.6 of the full sleep, with most of the
  // gap left for a slow machine. Conversion stops at the first line break, so only the first time
  // printed counts.
  EXPECT_LT(std::stod(time.out), 0.5) << run.out;
}

TEST(MarkProgramTest, JunitReportsSkipsAndFlakyTestsValidly) {
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  const std::string schema = junit_schema();
  if (schema.empty()) GTEST_SKIP() << "no JUnit schema in shared/schemas beside the checkout";
  TempDir dir;
  for (const bool in_process : {false, true}) {
    std::vector<std::string> args = {"--format", "junit", "--test-threads", "2"};
    if (in_process) args.insert(args.end(), {"--force-run-in-process", "--skip", "retry::crashes_once"});
    TempDir scratch;
    const ProgramRun run = run_marks(args, scratch.path());
    EXPECT_TRUE(run.exited_with(101)) << run.err;
    const std::string path = dir.write("report.xml", run.out);
    const ProgramRun lint = run_checker("xmllint", {"xmllint", "--noout", "--schema", schema, path});
    EXPECT_TRUE(lint.exited_with(0)) << lint.err;
    EXPECT_NE(run.out.find("<skipped message=\"the thread found no device\"/>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<flakyFailure type=\"flaky\" message=\"flaky: passed on attempt 2 of 3; "), std::string::npos);
  }
}

TEST(MarkProgramTest, TagsSelectRunsAndListings) {
  // A plain term admits tests, + asks for both tags, and a ! term removes tests even when another
  // term admits them: with fast,!db, tags::fast_db has the tag fast but goes because of db. With
  // !fast alone, all the others stay, including the test without tags.
  const struct {
    const char* expression;
    const char* listed;
  } cases[] = {
      {"fast", "tags::fast: test\ntags::fast_db: test\n"},
      {"fast,!db", "tags::fast: test\n"},
      {"fast+db", "tags::fast_db: test\n"},
      {"net,fast+db", "tags::fast_db: test\ntags::slow: test\n"},
      {"!fast", "tags::none: test\ntags::slow: test\n"},
      {"", "tags::fast: test\ntags::fast_db: test\ntags::none: test\ntags::slow: test\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const std::vector<std::string> env = {std::string("RUNNER_TAGS=") + c.expression};
    const ProgramRun listing = run_marks({"--list", "tags::"}, "/nonexistent", env);
    EXPECT_TRUE(listing.exited_with(0)) << listing.err;
    // Keeps the text up to the first blank line, including the line break of the last name.
    // Without a blank line, npos + 1 wraps to 0 and the comparison is made with an empty string.
    EXPECT_EQ(listing.out.substr(0, listing.out.find("\n\n") + 1), c.listed);
  }
  // A run keeps the same tests; the others count as filtered out.
  const ProgramRun run = run_marks({"--format", "json", "tags::"}, "/nonexistent", {"RUNNER_TAGS=fast,!db"});
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_NE(run.out.find("\"name\": \"tags::fast\""), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\"name\": \"tags::fast_db\""), std::string::npos) << run.out;
  // The fixture has 20 tests, the 16 expected above and 4 with the tags prefix. One runs, so 19
  // are counted, whether the name or the tags kept them out.
  EXPECT_NE(run.out.find("\"filtered_out\": 19"), std::string::npos) << run.out;
  // The JSON listing names each test's tags.
  const ProgramRun json = run_marks({"--list", "--format", "json", "tags::slow"});
  // The number 79 is where tags::slow is defined in mark_tests.cc, so it moves with edits above
  // that test.
  EXPECT_NE(json.out.find("\"name\": \"tags::slow\", \"file\": \"tests/exec/fixtures/mark_tests.cc\", \"line\": 79, "
                          "\"ignore\": false, \"tags\": [\"slow\", \"net\"] }"),
            std::string::npos)
      << json.out;
}
