#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/environment.h"
#include "common/test_entry.h"

inline constexpr const char* kTotalShardsVariable = "TEST_TOTAL_SHARDS";
inline constexpr const char* kShardIndexVariable = "TEST_SHARD_INDEX";

// One machine's part of a run that a build system splits across several.
struct Shard {
  std::uint64_t index = 0;  // below total
  std::uint64_t total = 1;

  friend bool operator==(const Shard&, const Shard&) = default;
};

// The shard TEST_TOTAL_SHARDS and TEST_SHARD_INDEX name, nothing when both are unset. A
// value that is not a number, a total of 0, an index not below the total, or one variable
// without the other is a fatal error naming the variable.
std::optional<Shard> env_shard(const Environment& environment);

// Keeps the entries of `shard`, in their order: the i-th entry belongs to shard
// i mod total, so every shard gets a like share of each part of the registry.
void keep_shard(std::vector<const TestEntry*>& selected, Shard shard);
