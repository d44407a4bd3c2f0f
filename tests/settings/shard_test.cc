/*
 * Checks how a shard is read from TEST_TOTAL_SHARDS and TEST_SHARD_INDEX, and how it then thins
 * out a list of tests. env_shard gets its variables from a MapEnvironment, so the process
 * environment plays no part, and its fatal paths are compared as text through fatal_message.
 * keep_shard edits a vector of pointers in place, so the selection test builds one registry and
 * takes a fresh pointer list from it for each shard.
 */
#include "settings/shard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "settings/fatal_message.h"
#include "support/map_environment.h"

namespace {

std::vector<TestEntry> entries(const std::vector<std::string>& names) {
  std::vector<TestEntry> result;
  for (const std::string& name : names) result.push_back(TestEntry{.name = name});
  return result;
}

// The pointers refer into `registry`, so it must outlive the result and must not be resized
// meanwhile.
std::vector<const TestEntry*> all_of(const std::vector<TestEntry>& registry) {
  std::vector<const TestEntry*> result;
  for (const TestEntry& entry : registry) result.push_back(&entry);
  return result;
}

std::vector<std::string> names(const std::vector<const TestEntry*>& kept) {
  std::vector<std::string> result;
  for (const TestEntry* entry : kept) result.emplace_back(entry->name);
  return result;
}

}  // namespace

TEST(ShardTest, ReadsBothVariables) {
  EXPECT_EQ(env_shard(MapEnvironment{}), std::nullopt);
  EXPECT_EQ(env_shard(MapEnvironment{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "2"}}),
            (Shard{2, 3}));
  EXPECT_EQ(env_shard(MapEnvironment{{"TEST_TOTAL_SHARDS", "+1"}, {"TEST_SHARD_INDEX", "0"}}),
            (Shard{0, 1}));
  // Bytes that are not UTF-8 count as unset, as for every other variable.
  EXPECT_EQ(env_shard(MapEnvironment{{"TEST_TOTAL_SHARDS", "\xff"}, {"TEST_SHARD_INDEX", "\xfe"}}),
            std::nullopt);
}

TEST(ShardTest, MalformedValuesAreFatalAndNameTheVariable) {
  // Indexes start at 0, so with a total of 3 the last valid index is 2 and 3 is refused.
  // 18446744073709551616 is 2^64, one more than 64 bits hold, and gets the same message as text
  // that is no number. Setting one variable without the other is fatal too.
  const std::pair<MapEnvironment, std::string> cases[] = {
      {{{"TEST_TOTAL_SHARDS", "two"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `two`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "-2"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `-2`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `0`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", ""}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is ``, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "-1"}},
       "TEST_SHARD_INDEX is `-1`, should be a number."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1.5"}},
       "TEST_SHARD_INDEX is `1.5`, should be a number."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
       "TEST_SHARD_INDEX is `3`, should be below TEST_TOTAL_SHARDS, which is `3`."},
      {{{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "18446744073709551616"}},
       "TEST_SHARD_INDEX is `18446744073709551616`, should be a number."},
      {{{"TEST_SHARD_INDEX", "1"}}, "TEST_SHARD_INDEX is `1`, but TEST_TOTAL_SHARDS is not set."},
      {{{"TEST_TOTAL_SHARDS", "4"}}, "TEST_TOTAL_SHARDS is `4`, but TEST_SHARD_INDEX is not set."},
  };
  for (const auto& [environment, expected] : cases) {
    EXPECT_EQ(fatal_message([&] { (void)env_shard(environment); }), expected);
  }
}

TEST(ShardTest, ShardsCoverEveryEntryOnceInRegistryOrder) {
  const std::vector<std::string> all = {"a", "b", "c", "d", "e", "f", "g"};
  // An entry belongs to the shard whose index equals its position modulo the total: with 3 shards,
  // b at position 1 and e at position 4 both go to shard 1. Shard 8 of 9 gets nothing from seven
  // entries, which is a valid result.
  const std::pair<Shard, std::vector<std::string>> cases[] = {
      {{0, 1}, all},
      {{0, 3}, {"a", "d", "g"}},
      {{1, 3}, {"b", "e"}},
      {{2, 3}, {"c", "f"}},
      {{8, 9}, {}},
  };
  const std::vector<TestEntry> registry = entries(all);
  for (const auto& [shard, expected] : cases) {
    std::vector<const TestEntry*> selected = all_of(registry);
    keep_shard(selected, shard);
    EXPECT_EQ(names(selected), expected) << shard.index << " of " << shard.total;
  }
  // Goes up to 9 shards for 7 entries, so the last two totals include shards that stay empty.
  for (std::uint64_t total = 1; total <= all.size() + 2; ++total) {
    // A multiset keeps duplicates, so an entry given to two shards fails the comparison just as a
    // lost one does.
    std::multiset<std::string> seen;
    for (std::uint64_t index = 0; index < total; ++index) {
      std::vector<const TestEntry*> selected = all_of(registry);
      keep_shard(selected, Shard{index, total});
      for (const TestEntry* entry : selected) seen.emplace(entry->name);
    }
    EXPECT_EQ(seen, std::multiset<std::string>(all.begin(), all.end())) << total << " shards";
  }
}
