/*
 * Reads a shard from its pair of variables and thins a selection down to that shard's entries. The
 * total is proved non-zero and the index below it before a Shard is returned; keep_shard divides
 * by that total and checks nothing itself.
 */
#include "settings/shard.h"

#include <string>
#include <utility>

#include "common/fatal.h"
#include "settings/env_settings.h"
#include "settings/unsigned_number.h"

namespace {

std::string quoted(std::string_view value) {
  // Built by appending: g++ 12 at -O3 takes "`" + std::string for an overlapping copy
  // (-Wrestrict).
  std::string text = "`";
  text += value;
  text += '`';
  return text;
}

}  // namespace

std::optional<Shard> env_shard(const Environment& environment) {
  const std::optional<std::string_view> total_text = env_text(environment, kTotalShardsVariable);
  const std::optional<std::string_view> index_text = env_text(environment, kShardIndexVariable);
  // Past this line at least one text is set, so whichever of the next two checks fires can quote
  // the other.
  if (!total_text && !index_text) return std::nullopt;
  if (!total_text) {
    fatal(std::string(kShardIndexVariable) + " is " + quoted(*index_text) + ", but " +
          kTotalShardsVariable + " is not set.");
  }
  if (!index_text) {
    fatal(std::string(kTotalShardsVariable) + " is " + quoted(*total_text) + ", but " +
          kShardIndexVariable + " is not set.");
  }
  const auto total = parse_unsigned(*total_text);
  if (!total || *total == 0) {
    fatal(std::string(kTotalShardsVariable) + " is " + quoted(*total_text) +
          ", should be a positive integer.");
  }
  const auto index = parse_unsigned(*index_text);
  if (!index) {
    fatal(std::string(kShardIndexVariable) + " is " + quoted(*index_text) + ", should be a number.");
  }
  // With a total of 4, the indexes 0 to 3 pass.
  if (*index >= *total) {
    fatal(std::string(kShardIndexVariable) + " is " + quoted(*index_text) + ", should be below " +
          kTotalShardsVariable + ", which is " + quoted(*total_text) + ".");
  }
  return Shard{*index, *total};
}

void keep_shard(std::vector<const TestEntry*>& selected, Shard shard) {
  std::vector<const TestEntry*> kept;
  for (std::uint64_t position = 0; position < selected.size(); ++position) {
    // Positions count within the vector passed in, so the shards cover each entry exactly once
    // only if all of them start from the same list in the same order. Index 1 of 3 keeps positions
    // 1, 4, 7.
    if (position % shard.total == shard.index) kept.push_back(selected[position]);
  }
  selected = std::move(kept);
}
