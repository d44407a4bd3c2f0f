#include "common/standard_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// Standard output's writes go to a pipe this reads without waiting.
class StandardOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe2(ends_, O_NONBLOCK | O_CLOEXEC), 0);
    set_stdout_descriptor(ends_[1]);
  }

  void TearDown() override {
    stdout_discard();
    set_stdout_holding(StdoutHolding::Lines);
    set_stdout_descriptor(STDOUT_FILENO);
    if (ends_[0] != -1) ::close(ends_[0]);
    ::close(ends_[1]);
  }

  std::string written() {
    std::string text;
    char buffer[65536];
    for (ssize_t got; (got = ::read(ends_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
  }

  int ends_[2] = {-1, -1};
};

TEST_F(StandardOutputTest, ByLinesCompleteLinesGoAtOnceAndAPartialLineWaits) {
  ASSERT_TRUE(stdout_write("one\ntw"));
  EXPECT_EQ(written(), "one\n");
  ASSERT_TRUE(stdout_flush_lines());
  EXPECT_EQ(written(), "tw");
  EXPECT_EQ(*stdout_idle(), kNever);
}

TEST_F(StandardOutputTest, WholeHoldsEverythingUntilTheFlush) {
  set_stdout_holding(StdoutHolding::Whole);
  ASSERT_TRUE(stdout_write("a\nb\n"));
  ASSERT_TRUE(stdout_flush_lines());  // a writer's flush does not decide
  EXPECT_EQ(*stdout_idle(), kNever);
  EXPECT_EQ(written(), "");
  ASSERT_TRUE(stdout_flush());
  EXPECT_EQ(written(), "a\nb\n");
}

TEST_F(StandardOutputTest, BoundedWritesWhenIdleAfterABriefWait) {
  set_stdout_holding(StdoutHolding::Bounded);
  ASSERT_TRUE(stdout_write("test x ... "));
  ASSERT_TRUE(stdout_flush_lines());
  ASSERT_TRUE(stdout_write("ok\n"));
  const std::uint64_t due = *stdout_idle();
  EXPECT_GT(due, 0u);
  EXPECT_LE(due, 5'000'000u);
  EXPECT_EQ(written(), "");
  std::this_thread::sleep_for(std::chrono::nanoseconds(due));
  EXPECT_EQ(*stdout_idle(), kNever);
  EXPECT_EQ(written(), "test x ... ok\n");
}

TEST_F(StandardOutputTest, AFullBufferIsWrittenWithoutWaiting) {
  set_stdout_holding(StdoutHolding::Bounded);
  const std::string line(99, 'x');
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(stdout_write(line + "\n"));
  const std::string first = written();
  EXPECT_FALSE(first.empty());
  ASSERT_TRUE(stdout_flush());
  EXPECT_EQ(first.size() + written().size(), 40'000u);
}

// The caller of stdout_idle may be about to wait for a test that never ends: it hears of
// the failure at once, not at a next write that may never come.
TEST_F(StandardOutputTest, AnIdleWritesErrorIsReturnedToTheIdleCallerOnce) {
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  set_stdout_holding(StdoutHolding::Bounded);
  ::close(ends_[0]);
  ends_[0] = -1;
  ASSERT_TRUE(stdout_write("lost\n"));
  std::this_thread::sleep_for(std::chrono::nanoseconds(*stdout_idle()));
  const IoResult<std::uint64_t> idle = stdout_idle();
  ASSERT_FALSE(idle);
  EXPECT_EQ(idle.error().debug(), IoError::os(EPIPE).debug());
  EXPECT_EQ(*stdout_idle(), kNever);
  ::signal(SIGPIPE, previous);
}

// Standard error's writes flush what is held, with nowhere to report a failure: the next
// caller who can report it does, once.
TEST_F(StandardOutputTest, AFailedFlushBeforeStandardErrorIsReturnedByTheNextWriteOnce) {
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  set_stdout_holding(StdoutHolding::Bounded);
  ::close(ends_[0]);
  ends_[0] = -1;
  ASSERT_TRUE(stdout_write("lost\n"));
  stderr_write("");
  const IoResult<> next = stdout_write("next\n");
  ASSERT_FALSE(next);
  EXPECT_EQ(next.error().debug(), IoError::os(EPIPE).debug());
  stdout_discard();
  EXPECT_TRUE(stdout_write("again\n"));
  ::signal(SIGPIPE, previous);
}

}  // namespace
