#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runner {
class Bencher;
}

// Which time thresholds apply to a test.
enum class TestKind : std::uint8_t { Unit, Integration, Doctest };

// One registered test: its name, its marks and the code to run. The strings live as
// long as the program (they come from the test's source).
struct TestEntry {
  // A path of "::"-separated segments, by convention. A NUL byte follows it, so it can
  // name the thread the test runs on in fatal-error reports.
  std::string_view name = {};
  std::string_view file = {};  // where it was defined, for messages
  std::uint32_t line = 0;
  // The small fields sit together: a program of 10,000 tests holds 10,000 of these.
  bool ignored = false;  // skipped unless --ignored or --include-ignored
  bool should_panic = false;  // passes only when its code fails
  TestKind kind = TestKind::Unit;
  // A death test passes only when its process ends this way.
  enum class Death : std::uint8_t { None, Exit, Signal } death = Death::None;
  std::string_view ignore_reason = {};
  std::string_view expected_panic = {};  // text the failure must contain; empty: any failure
  bool benchmark = false;
  std::uint32_t timeout_ms = 0;  // 0: no time-out of its own
  int death_value = 0;  // the exit status or the signal number
  std::uint32_t retries = 0;  // attempts after a failed one, for a flaky test
  std::string_view tags = {};  // words separated by spaces or commas
  void (*test_body)() = nullptr;
  void (*bench_body)(runner::Bencher&) = nullptr;
  // The case of a parameterised test that this entry runs; its body reads it.
  const void* parameter = nullptr;
  // The JUnit classname; empty: the name's part before its last "::".
  std::string_view junit_class = {};
};

using TestRegistry = std::span<const TestEntry>;

// The registered tests as a run or listing chooses among them: `select` gives the
// entries its predicates keep, in the registry's order, and a registry read from the
// program's descriptors makes entries for those alone.
struct TestCatalog {
  using Keep = std::function<bool(const TestEntry&)>;
  // What a selection asks of a test's name before an entry is made for it: when `exact`
  // is not empty, that it is one of those (looked up, not compared with every name); then
  // `keep`, when there is one.
  struct Names {
    std::span<const std::string> exact;
    std::function<bool(std::string_view)> keep;
  };

  std::size_t size = 0;
  std::function<std::vector<const TestEntry*>(const Names&, const Keep&)> choose;

  std::vector<const TestEntry*> select(const Keep& keep) const { return choose(Names(), keep); }
  std::vector<const TestEntry*> select(const Names& names, const Keep& keep) const { return choose(names, keep); }

  // A registry already made, kept by the caller.
  static TestCatalog of(TestRegistry registry) {
    return {registry.size(), [registry](const Names& names, const Keep& keep) {
              std::vector<const TestEntry*> kept;
              for (const TestEntry& entry : registry) {
                const bool named = names.exact.empty() || std::find(names.exact.begin(), names.exact.end(),
                                                                    entry.name) != names.exact.end();
                if (named && (!names.keep || names.keep(entry.name)) && keep(entry)) kept.push_back(&entry);
              }
              return kept;
            }};
  }
};
