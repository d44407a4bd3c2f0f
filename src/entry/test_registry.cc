#include "entry/test_registry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/fatal.h"

namespace {

// Filled by static initialisers in any order, hence built on first use.
std::vector<TestEntry>& registry() {
  static std::vector<TestEntry> entries;
  return entries;
}

std::string where(const TestEntry& entry) {
  return std::string(entry.file) + ":" + std::to_string(entry.line);
}

}  // namespace

void register_test(const TestEntry& entry) { registry().push_back(entry); }

TestRegistry registered_tests() {
  std::vector<TestEntry>& entries = registry();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TestEntry& a, const TestEntry& b) { return a.name < b.name; });
  const auto twin = std::adjacent_find(entries.begin(), entries.end(),
                                       [](const TestEntry& a, const TestEntry& b) { return a.name == b.name; });
  if (twin != entries.end()) {
    fatal("two tests are named `" + std::string(twin->name) + "`: one defined at " + where(*twin) +
          ", the other at " + where(*(twin + 1)));
  }
  return entries;
}
