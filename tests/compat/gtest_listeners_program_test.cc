// A layer-built suite with listeners of its own, run in worker processes and in one
// process: the events each listener is told and their order, a failure raised at a
// test's end, and what the reflection says once the run is over.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

struct Mode {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;
  const char* summary;  // the harness's own report, which the released printer leaves
  std::vector<std::string> after_run;  // what the program reads of the run once it is over
};

// A crash ends a process: the run in one process leaves that test out.
const Mode kModes[] = {
    {"workers",
     {"--test-threads", "1"},
     {},
     "test result: FAILED. 2 passed; 4 failed; 2 ignored; 0 measured; 0 filtered out;",
     {"failed, 7 of 8 to run, 2 passed, 4 failed, 1 skipped, 1 disabled, 1 suite(s)", "Events.Aborts failed parts=1",
      "Events.DISABLED_Waits not run", "Events.Exits failed parts=1", "Events.FailedAtItsEnd failed parts=1",
      "Events.FailsTwice failed parts=1", "Events.Passes passed parts=0", "Events.ReadsItsOwnResult passed parts=0",
      "Events.Skips skipped parts=1"}},
    {"in-process",
     {"--test-threads", "1", "-Z", "unstable-options", "--force-run-in-process", "--gtest_filter=-Events.Aborts"},
     {"UNSTABLE_BOOTSTRAP=1"},
     "test result: FAILED. 2 passed; 3 failed; 2 ignored; 0 measured; 1 filtered out;",
     {"failed, 6 of 8 to run, 2 passed, 3 failed, 1 skipped, 1 disabled, 1 suite(s)", "Events.Aborts not run",
      "Events.DISABLED_Waits not run", "Events.Exits failed parts=1", "Events.FailedAtItsEnd failed parts=1",
      "Events.FailsTwice failed parts=1", "Events.Passes passed parts=0", "Events.ReadsItsOwnResult passed parts=0",
      "Events.Skips skipped parts=1"}},
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  return lines.size();
}

// The log of a run, and the run.
std::pair<ProgramRun, std::vector<std::string>> run_in(const Mode& mode, const TempDir& dir) {
  RunOptions options;
  options.program = std::string(COMPAT_PROGRAMS_DIR) + "/gtest_listeners_layer";
  options.argv = {"gtest_listeners_layer"};
  options.argv.insert(options.argv.end(), mode.args.begin(), mode.args.end());
  options.env = mode.env;
  options.env.push_back("EVENTS_LOG=" + dir / "events");
  ProgramRun run = run_program(options);
  return {std::move(run), lines_of(read_file(dir / "events"))};
}

}  // namespace

TEST(GtestListenersProgramTest, EachTestsEventsInGoogleTestsOrder) {
  // Starts in the list's order, ends in reverse; a failure raised by the listener in the
  // middle at the test's end is the test's, and those before it in the list see it.
  const std::vector<std::vector<std::string>> blocks = {
      {"first start Events.Passes", "second start Events.Passes", "first part success line 97: Succeeded",
       "second part success line 97: Succeeded", "second end Events.Passes passed parts=1",
       "first end Events.Passes passed parts=1"},
      {"first start Events.FailsTwice", "second start Events.FailsTwice",
       "first part nonfatal line 100: EXPECT_EQ(1, 2) failed", "second part nonfatal line 100: EXPECT_EQ(1, 2) failed",
       "first part fatal line 101: ASSERT_TRUE(false) failed", "second part fatal line 101: ASSERT_TRUE(false) failed",
       "second end Events.FailsTwice failed parts=2", "first end Events.FailsTwice failed parts=2"},
      {"first start Events.FailedAtItsEnd", "second start Events.FailedAtItsEnd",
       "second end Events.FailedAtItsEnd passed parts=0", "first part nonfatal line 93: ADD_FAILURE() failed",
       "second part nonfatal line 93: ADD_FAILURE() failed", "first end Events.FailedAtItsEnd failed parts=1"},
      {"first start Events.Skips", "second start Events.Skips", "first part skip line 106: not today",
       "second part skip line 106: not today", "second end Events.Skips skipped parts=1",
       "first end Events.Skips skipped parts=1"},
      {"first start Events.ReadsItsOwnResult", "second start Events.ReadsItsOwnResult",
       "first part success line 119: Succeeded", "second part success line 119: Succeeded",
       "second end Events.ReadsItsOwnResult passed parts=1", "first end Events.ReadsItsOwnResult passed parts=1"},
  };
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    const auto [run, log] = run_in(mode, dir);
    EXPECT_TRUE(run.exited_with(101)) << run.status << run.err;
    EXPECT_NE(run.out.find(mode.summary), std::string::npos) << run.out;
    for (const std::vector<std::string>& block : blocks) {
      const std::size_t start = index_of(log, block.front());
      ASSERT_LT(start + block.size(), log.size() + 1) << block.front();
      EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(start),
                                         log.begin() + static_cast<std::ptrdiff_t>(start + block.size())),
                block);
    }
    // A test whose process or thread ended gets a start and no end.
    EXPECT_LT(index_of(log, "first start Events.Exits"), log.size());
    EXPECT_EQ(index_of(log, "first end Events.Exits"), log.size());
    // The suite starts in the process before its first test there.
    EXPECT_LT(index_of(log, "first suite start Events"), index_of(log, "first start Events.Exits"));
    EXPECT_LT(index_of(log, "first disabled Events.DISABLED_Waits"), log.size());
  }
}

TEST(GtestListenersProgramTest, TheRunsEventsOnceAroundItsTests) {
  const std::vector<std::string> opening = {
      "first program start", "second program start", "first iteration start 0", "second iteration start 0",
      "first environments set up start", "second environments set up start", "second environments set up end",
      "first environments set up end"};
  const std::vector<std::string> closing = {
      "first environments tear down start", "second environments tear down start", "second environments tear down end",
      "first environments tear down end", "second iteration end 0 failed=4", "first iteration end 0 failed=4",
      "second program end failed", "first program end failed"};
  const Mode& workers = kModes[0];
  TempDir dir;
  const auto [run, log] = run_in(workers, dir);
  ASSERT_GT(log.size(), opening.size() + closing.size()) << run.out;
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(opening.size())), opening);
  const std::size_t after = index_of(log, "after the run: " + workers.after_run.front());
  ASSERT_GE(after, closing.size());
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(after - closing.size()),
                                     log.begin() + static_cast<std::ptrdiff_t>(after)),
            closing);
  for (const char* once : {"first program start", "first iteration start 0", "first program end failed"}) {
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(once)), 1) << once;
  }
}

TEST(GtestListenersProgramTest, ReflectionAfterTheRunHasEveryTestsVerdict) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    const auto [run, log] = run_in(mode, dir);
    std::vector<std::string> after_run;
    for (const std::string& line : log) {
      if (line.starts_with("after the run: ")) after_run.push_back(line.substr(15));
    }
    EXPECT_EQ(after_run, mode.after_run) << run.out;
  }
}
