#include "exec/seeded_order.h"

#include <gtest/gtest.h>

namespace {

const TestEntry kRegistry[] = {{.name = "a"}, {.name = "b"}, {.name = "c"}, {.name = "d"}, {.name = "e"}, {.name = "f"}};

// The first `count` of a..f, in that order.
std::vector<PlannedTest> entries(std::size_t count) {
  std::vector<PlannedTest> tests;
  for (std::size_t i = 0; i < count; ++i) tests.push_back(PlannedTest{.entry = &kRegistry[i]});
  return tests;
}

std::string order_of(const std::vector<PlannedTest>& tests) {
  std::string order;
  for (const PlannedTest& test : tests) order += test.entry->name;
  return order;
}

}  // namespace

// The keys were computed apart from this code, from the written-down algorithm, so a
// seed keeps its order on every machine and build.
TEST(SeededOrderTest, KeysFollowTheWrittenAlgorithm) {
  EXPECT_EQ(shuffle_key(0, ""), 0xc3817c016ba4ff30u);
  EXPECT_EQ(shuffle_key(42, "arithmetic::adds"), 0x450cecb24efc4e92u);
  EXPECT_EQ(shuffle_key(~std::uint64_t{0}, "caf\xc3\xa9"), 0x7f580a78e5bb6bc6u);
}

TEST(SeededOrderTest, OrdersBySeed) {
  std::vector<PlannedTest> tests = entries(6);
  shuffle_tests(tests, 42);
  EXPECT_EQ(order_of(tests), "aecdfb");
  shuffle_tests(tests, 7);
  EXPECT_EQ(order_of(tests), "dbcefa");
}

TEST(SeededOrderTest, AddingATestKeepsTheOthersInTheirOrder) {
  std::vector<PlannedTest> five = entries(5);
  std::vector<PlannedTest> six = entries(6);
  shuffle_tests(five, 42);
  shuffle_tests(six, 42);
  std::erase_if(six, [](const PlannedTest& test) { return test.entry->name == "f"; });
  EXPECT_EQ(order_of(five), order_of(six));
}
