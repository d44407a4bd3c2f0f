/*
 * Sorts pairs of key and index instead of the tests themselves, then copies the tests out in that
 * order, so each name is hashed once and the sort moves only small pairs.
 */
#include "exec/seeded_order.h"

#include <algorithm>

namespace {

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    // Without the cast, a byte above 0x7f would be sign-extended where char is signed, and the
    // same name would get another key there.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

std::uint64_t split_mix64(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

}  // namespace

std::uint64_t shuffle_key(std::uint64_t seed, std::string_view name) {
  return split_mix64(seed ^ fnv1a64(name));
}

void shuffle_tests(std::vector<PlannedTest>& tests, std::uint64_t seed) {
  std::vector<std::pair<std::uint64_t, std::size_t>> keys;
  keys.reserve(tests.size());
  for (std::size_t i = 0; i < tests.size(); ++i) keys.emplace_back(shuffle_key(seed, tests[i].entry->name), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return tests[a.second].entry->name < tests[b.second].entry->name;
  });
  std::vector<PlannedTest> ordered;
  ordered.reserve(tests.size());
  for (const auto& key : keys) ordered.push_back(tests[key.second]);
  tests = std::move(ordered);
}
