#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/planned_test.h"

// Puts `tests` into the order a shuffle seed gives. The order is a pure function of the
// seed and the names, the same on every machine, compiler and build:
//
//   key(name) = mix(seed ^ fnv1a64(name)), where fnv1a64 is 64-bit FNV-1a over the
//   name's bytes (offset basis 0xcbf29ce484222325, prime 0x100000001b3) and mix is the
//   SplitMix64 finaliser: z += 0x9e3779b97f4a7c15; z = (z ^ z>>30) * 0xbf58476d1ce4e5b9;
//   z = (z ^ z>>27) * 0x94d049bb133111eb; z ^= z>>31.
//
// Tests are sorted by key, ties by name bytes. Each test's place depends on its own
// name only, so adding a test does not reorder the others relative to each other.
void shuffle_tests(std::vector<PlannedTest>& tests, std::uint64_t seed);

// The key above, for one name.
std::uint64_t shuffle_key(std::uint64_t seed, std::string_view name);
