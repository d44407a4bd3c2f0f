// A GoogleTest suite built against the layer only, for what a verdict alone does not
// show: the order of an environment's set-up and tear-down around the tests, matcher
// failures' messages, recorded properties in the JUnit report, and how many processes
// a run forks.

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each event as a line of the file FEATURES_LOG names, in the order they happen.
void note(const std::string& line) {
  const char* path = std::getenv("FEATURES_LOG");
  if (path == nullptr) return;
  if (std::FILE* log = std::fopen(path, "a")) {
    std::fputs((line + "\n").c_str(), log);
    std::fclose(log);
  }
}

class Logged : public testing::Environment {
 public:
  void SetUp() override {
    note("environment set up");
    testing::Test::RecordProperty("program_key", "p");
    if (std::getenv("FAIL_ENVIRONMENT") != nullptr) FAIL() << "the environment could not be set up";
  }
  void TearDown() override { note("environment torn down"); }
};

testing::Environment* const environment = testing::AddGlobalTestEnvironment(new Logged);

class Recorded : public testing::Test {
 protected:
  static void SetUpTestSuite() { RecordProperty("suite_key", "s"); }
};

TEST_F(Recorded, Properties) {
  note("Recorded.Properties");
  RecordProperty("text", "<\"a&b\">\n\xff");
  RecordProperty("count", 3);
}

TEST(Matchers, Pass) {
  note("Matchers.Pass");
  EXPECT_THAT(std::string("hello world"), testing::HasSubstr("world"));
  ASSERT_THAT((std::vector<int>{1, 2, 3}), testing::ElementsAre(1, 2, 3));
  EXPECT_THAT(4, testing::AllOf(testing::Gt(1), testing::Not(testing::Eq(5))));
}

TEST(Matchers, ExpectThatGoesOn) {
  EXPECT_THAT(7, testing::Lt(5));
  note("after a failed EXPECT_THAT");
}

TEST(Matchers, AssertThatReturns) {
  ASSERT_THAT(std::string("abc"), testing::StartsWith("x"));
  note("after a failed ASSERT_THAT");
}

// What is streamed into a failing assertion, and into a result, reaches the report.
TEST(Messages, Streamed) {
  const int* none = nullptr;
  testing::Message kept;
  kept << "kept " << 1;
  const testing::Message copy(kept);
  EXPECT_EQ(1, 2) << "text " << 42 << ' ' << true << ' ' << none << ' ' << std::hex << 255 << ' ' << copy;
  EXPECT_TRUE(testing::AssertionFailure() << "why " << 7);
  EXPECT_FALSE(!(testing::AssertionFailure() << "negated"));
  ADD_FAILURE();
}

// Every process forked from this one writes a line to the file FORK_LOG names.
const int fork_counter = [] {
  pthread_atfork(nullptr, nullptr, [] {
    const char* path = std::getenv("FORK_LOG");
    if (path == nullptr) return;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd == -1) return;
    (void)!::write(fd, "fork\n", 5);
    ::close(fd);
  });
  return 0;
}();

TEST(Quick, One) {}
TEST(Quick, Two) {}
TEST(Quick, Three) {}
TEST(Quick, Four) {}

// The first waits for the second, so they pass only when they run at the same time.
TEST(Pair, FirstWaits) {
  const char* dir = std::getenv("PAIR_DIR");
  if (dir == nullptr) return;
  const std::string flag = std::string(dir) + "/second_ran";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::access(flag.c_str(), F_OK) != 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the second test did not run meanwhile";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(Pair, SecondSignals) {
  const char* dir = std::getenv("PAIR_DIR");
  if (dir == nullptr) return;
  std::fclose(std::fopen((std::string(dir) + "/second_ran").c_str(), "w"));
}

}  // namespace
