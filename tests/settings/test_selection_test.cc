/*
 * Checks which registered tests the run settings let through, by name filters, skip filters, exact
 * matching, ignored mode and the exclusion of tests expected to panic. Each case applies its
 * settings to the same small table and compares the kept names, joined in table order, with one
 * expected string.
 */
#include "settings/test_selection.h"

#include <gtest/gtest.h>

namespace {

// `math::adds` is a prefix of `math::adds_large`, as `net::fetch` is of `net::fetch_all`, so
// substring and exact matching give different results.
const TestEntry kEntries[] = {
    {.name = "math::adds"},
    {.name = "math::adds_large", .ignored = true},
    {.name = "net::fetch", .should_panic = true},
    {.name = "net::fetch_all", .benchmark = true},
};

// "name" for each kept entry, with "(ignored)" or "(bench)" after it: its marks as
// registered, which selecting leaves alone.
std::string kept(const RunSettings& settings) {
  std::string out;
  for (const TestEntry& entry : kEntries) {
    if (!selected_by_settings(settings, entry)) continue;
    out += std::string(entry.name) + (entry.ignored ? "(ignored)" : "") + (entry.benchmark ? "(bench)" : "") + " ";
  }
  return out;
}

}  // namespace

TEST(TestSelectionTest, FiltersSkipsAndMarks) {
  struct Case {
    RunSettings settings;
    const char* expected;
  };
  // Builds each case from default settings plus one change, so no case inherits anything from
  // another.
  const auto with = [](auto change) {
    RunSettings settings;
    change(settings);
    return settings;
  };
  // Several name filters are alternatives. Ignored entries are kept by default as well as with
  // Include; only the Only mode drops the others. Every kept name is followed by a space, hence
  // the one at the end of each string.
  const Case cases[] = {
      {RunSettings{}, "math::adds math::adds_large(ignored) net::fetch net::fetch_all(bench) "},
      {with([](RunSettings& s) { s.name_filters = {"adds"}; }), "math::adds math::adds_large(ignored) "},
      {with([](RunSettings& s) { s.name_filters = {"adds", "fetch_all"}; }),
       "math::adds math::adds_large(ignored) net::fetch_all(bench) "},
      {with([](RunSettings& s) { s.name_filters = {"math::adds"}, s.exact_match = true; }), "math::adds "},
      {with([](RunSettings& s) { s.skip_filters = {"net"}; }), "math::adds math::adds_large(ignored) "},
      {with([](RunSettings& s) { s.skip_filters = {"math::adds"}, s.exact_match = true; }),
       "math::adds_large(ignored) net::fetch net::fetch_all(bench) "},
      {with([](RunSettings& s) { s.ignored_mode = IgnoredMode::Only; }), "math::adds_large(ignored) "},
      {with([](RunSettings& s) { s.ignored_mode = IgnoredMode::Include; }),
       "math::adds math::adds_large(ignored) net::fetch net::fetch_all(bench) "},
      {with([](RunSettings& s) { s.exclude_panic_tests = true; }),
       "math::adds math::adds_large(ignored) net::fetch_all(bench) "},
  };
  for (const Case& c : cases) EXPECT_EQ(kept(c.settings), c.expected);
}
