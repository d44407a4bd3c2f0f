/*
 * Runs execute_tests inside this process over small hand-built tests and compares what it reports
 * with what their bodies must lead to. Plain functions that pass, throw, sleep, count or end early
 * become entries through tests_of or planned, and a Recorder or SlowStart listener turns the
 * callbacks into data for the assertions. The bodies are bare function pointers with no state of
 * their own, so they report through the atomics at namespace scope. The highest count and the
 * total outlive a run and must be zeroed before a run that reads them.
 */
#include "exec/executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "exec/test_context.h"

namespace {

// Goes up on entry to sleeps and down on leaving it, so it is back at zero once no body is running
// and needs no reset between tests.
std::atomic<int> g_running{0};
std::atomic<int> g_most_running{0};

void sleeps() {
  const int now = ++g_running;
  int most = g_most_running.load();
  // A failed exchange loads the current value into most, and the loop decides again. With now 2
  // and most 1, if another thread has stored 3, the exchange fails, most becomes 3, and the loop
  // ends with the 3 kept.
  while (now > most && !g_most_running.compare_exchange_weak(most, now)) {
  }
  // Long enough for other workers to overlap with this one, and well past the 5 ms limit that the
  // long-test case sets.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  --g_running;
}

void fails() { throw std::runtime_error("no"); }
// As a test calling exit does, except that this thread returns rather than stopping.
void ends_early() { EXPECT_TRUE(TestContext::current()->end_early("exit", 3)); }
void passes() {}

// What the main thread is told, in order, as "started name", "long name", "ok name".
class Recorder final : public ExecutionListener {
 public:
  // The number of calls that succeed before each later one returns EPIPE. The count is compared
  // after the event is stored, so 0 fails the very first call and still records it; a negative
  // number never fails.
  explicit Recorder(int fail_after = -1) : fail_after_(fail_after) {}

  IoResult<> test_started(const PlannedTest& test) override { return note("started ", *test.entry); }
  IoResult<> test_timed_out(const PlannedTest& test) override { return note("long ", *test.entry); }
  IoResult<> test_finished(const PlannedTest& test, TestResult result) override {
    EXPECT_EQ(result.test, test.entry);
    if (!result.message.empty()) messages.push_back(result.message);
    return note(result.failed() ? "failed " : "ok ", *result.test);
  }

  std::vector<std::string> events;
  std::vector<std::string> messages;
  std::thread::id caller;

 private:
  IoResult<> note(const char* what, const TestEntry& test) {
    if (caller == std::thread::id()) caller = std::this_thread::get_id();
    EXPECT_EQ(caller, std::this_thread::get_id()) << "listener called from two threads";
    events.push_back(what + std::string(test.name));
    if (fail_after_ >= 0 && static_cast<int>(events.size()) > fail_after_) {
      return io_failure(IoError::os(EPIPE));
    }
    return {};
  }
  int fail_after_;
};

// Entries, each planned to run.
struct Planned {
  std::vector<TestEntry> entries;
  // Each element points into entries. Moving a Planned keeps both buffers and so the pointers, but
  // a copy would still point into the original's entries.
  std::vector<PlannedTest> tests;
  // The span only views tests, so the Planned must outlive the run it is passed to.
  operator std::span<const PlannedTest>() const { return tests; }
};

Planned planned(std::vector<TestEntry> entries) {
  Planned plan{std::move(entries), {}};
  // The pointers are taken once entries has its final size; growing it afterwards could move the
  // elements and leave them dangling.
  for (const TestEntry& entry : plan.entries) plan.tests.push_back(PlannedTest{.entry = &entry});
  return plan;
}

Planned tests_of(std::initializer_list<std::pair<std::string_view, void (*)()>> bodies) {
  std::vector<TestEntry> tests;
  for (const auto& [name, body] : bodies) tests.push_back(TestEntry{.name = name, .test_body = body});
  return planned(std::move(tests));
}

}  // namespace

TEST(ExecutorTest, OneThreadKeepsTheOrder) {
  const auto tests = tests_of({{"a", passes}, {"b", fails}, {"c", passes}});
  Recorder recorder;
  ASSERT_TRUE(execute_tests(tests, ExecutionOptions{}, recorder).has_value());
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"started a", "ok a", "started b", "failed b", "started c", "ok c"}));
  EXPECT_EQ(recorder.caller, std::this_thread::get_id());
}

TEST(ExecutorTest, ThreadsRunTestsSideBySide) {
  const auto tests = tests_of({{"a", sleeps}, {"b", sleeps}, {"c", sleeps}, {"d", sleeps}});
  ExecutionOptions options;
  options.threads = 4;
  g_most_running = 0;
  Recorder recorder;
  ASSERT_TRUE(execute_tests(tests, options, recorder).has_value());
  EXPECT_EQ(recorder.events.size(), 8u);
  // Two at once is proof enough of overlap; asking for all four would make the result depend on
  // the scheduler.
  EXPECT_GE(g_most_running.load(), 2);
  EXPECT_EQ(recorder.caller, std::this_thread::get_id());
}

TEST(ExecutorTest, FailFastStartsNothingAfterAFailure) {
  const auto tests = tests_of({{"a", passes}, {"b", fails}, {"c", passes}, {"d", passes}});
  ExecutionOptions options;
  options.fail_fast = true;
  Recorder recorder;
  ASSERT_TRUE(execute_tests(tests, options, recorder).has_value());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"started a", "ok a", "started b", "failed b"}));
}

TEST(ExecutorTest, ATestEndedEarlyFailsOnceAndAnotherThreadRunsTheRest) {
  for (const std::size_t threads : {1u, 2u}) {
    const auto tests = tests_of({{"a", ends_early}, {"b", passes}, {"c", ends_early}, {"d", passes}});
    ExecutionOptions options;
    options.threads = threads;
    Recorder recorder;
    ASSERT_TRUE(execute_tests(tests, options, recorder).has_value());
    std::vector<std::string> events = recorder.events;
    if (threads == 1) {
      EXPECT_EQ(events, (std::vector<std::string>{"started a", "failed a", "started b", "ok b", "started c",
                                                  "failed c", "started d", "ok d"}));
    }
    // Two workers may interleave their events, so beyond one thread only the set of events is
    // compared, not their order.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"failed a", "failed c", "ok b", "ok d", "started a", "started b",
                                                "started c", "started d"}))
        << threads;
    // Recorder keeps non-empty messages only, so two entries mean one for each ended test and none
    // for the passing ones.
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"test called exit(3)", "test called exit(3)"}));
  }
}

TEST(ExecutorTest, ARunningLongTestIsNoticedOnceAndGoesOn) {
  const auto tests = tests_of({{"slow", sleeps}, {"quick", passes}});
  ExecutionOptions options;
  // 5 ms, against a body that sleeps 30 ms: the notice has to come between the start and the
  // finish of slow.
  options.running_long_nanoseconds = 5'000'000;
  Recorder recorder;
  ASSERT_TRUE(execute_tests(tests, options, recorder).has_value());
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"started slow", "long slow", "ok slow", "started quick", "ok quick"}));
}

TEST(ExecutorTest, AListenerErrorStopsTheRunAfterTheRunningTests) {
  std::vector<TestEntry> entries;
  for (int i = 0; i < 50; ++i) entries.push_back(TestEntry{.name = "t", .test_body = sleeps});
  const Planned tests = planned(std::move(entries));
  for (std::size_t threads : {1u, 3u}) {
    ExecutionOptions options;
    options.threads = threads;
    Recorder recorder(/*fail_after=*/0);
    const IoResult<> outcome = execute_tests(tests, options, recorder);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), IoError::os(EPIPE));
    // Tests already running when the first call fails are waited for, yet their results are not
    // passed to the listener.
    EXPECT_EQ(recorder.events.size(), 1u);
    // Every worker has been joined: nothing runs once execute_tests has returned.
    EXPECT_EQ(g_running.load(), 0);
  }
}

namespace {

std::atomic<int> g_ran{0};
void counts() { ++g_ran; }

// Takes its time over the first test's start, as a main thread short of a core does,
// until the tests stop running or have all run.
class SlowStart final : public ExecutionListener {
 public:
  explicit SlowStart(int tests) : tests_(tests) {}

  IoResult<> test_started(const PlannedTest&) override {
    // Still -1 until the first start has been held up; later starts return at once.
    if (ran_while_slow_ >= 0) return {};
    // Ends when two readings 50 ms apart agree or all tests have run. Readings of 0, 40 and 40 end
    // it with 40. Starting seen at -1 makes a first reading of 0 wait at least once.
    for (int seen = -1; g_ran.load() < tests_ && g_ran.load() != seen;) {
      seen = g_ran.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ran_while_slow_ = g_ran.load();
    return {};
  }
  IoResult<> test_timed_out(const PlannedTest&) override { return {}; }
  IoResult<> test_finished(const PlannedTest&, TestResult result) override {
    finished_ += result.failed() ? 0 : 1;
    return {};
  }

  int ran_while_slow() const { return ran_while_slow_; }
  int finished() const { return finished_; }

 private:
  const int tests_;
  int ran_while_slow_ = -1;
  int finished_ = 0;
};

}  // namespace

// Results wait for a main thread that falls behind: past a bound, tests wait to start
// rather than pile up results, and every one still comes in the end.
TEST(ExecutorTest, AMainThreadBehindHoldsBackTheTestsNotTheirResults) {
  constexpr int kTests = 5000;
  std::vector<TestEntry> entries(kTests, TestEntry{.name = "t", .test_body = counts});
  const Planned tests = planned(std::move(entries));
  for (const std::size_t threads : {1u, 2u}) {
    // A total of 5000 left from the first pass would end the wait in SlowStart at once and be
    // recorded as run while it was slow.
    g_ran = 0;
    ExecutionOptions options;
    options.threads = threads;
    SlowStart listener(kTests);
    ASSERT_TRUE(execute_tests(tests, options, listener).has_value());
    // Fewer than 1250 of the 5000 may run while the first start is held up; the next two
    // assertions show that the rest were delayed and not lost.
    EXPECT_LT(listener.ran_while_slow(), kTests / 4) << threads;
    EXPECT_EQ(listener.finished(), kTests) << threads;
    EXPECT_EQ(g_ran.load(), kTests) << threads;
  }
}
