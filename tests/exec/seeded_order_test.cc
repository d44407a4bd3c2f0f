#include "exec/seeded_order.h"

#include <gtest/gtest.h>

namespace {

std::vector<TestEntry> entries(std::initializer_list<std::string_view> names) {
  std::vector<TestEntry> tests;
  for (const std::string_view name : names) tests.push_back(TestEntry{.name = name});
  return tests;
}

std::string order_of(const std::vector<TestEntry>& tests) {
  std::string order;
  for (const TestEntry& test : tests) order += test.name;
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
  std::vector<TestEntry> tests = entries({"a", "b", "c", "d", "e", "f"});
  shuffle_tests(tests, 42);
  EXPECT_EQ(order_of(tests), "aecdfb");
  shuffle_tests(tests, 7);
  EXPECT_EQ(order_of(tests), "dbcefa");
}

TEST(SeededOrderTest, AddingATestKeepsTheOthersInTheirOrder) {
  std::vector<TestEntry> five = entries({"a", "b", "c", "d", "e"});
  std::vector<TestEntry> six = entries({"a", "b", "c", "d", "e", "f"});
  shuffle_tests(five, 42);
  shuffle_tests(six, 42);
  std::erase_if(six, [](const TestEntry& test) { return test.name == "f"; });
  EXPECT_EQ(order_of(five), order_of(six));
}
