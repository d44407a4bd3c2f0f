#include "entry/test_registry.h"

#include <runner/detail/dynamic_tests.h>
#include <runner/detail/registration.h>
#include <runner/parameterised.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "common/type_name.h"
#include "entry/descriptor_entry.h"
#include "entry/name_index.h"
#include "entry/name_order.h"

using runner::detail::CaseTestDescriptor;
using runner::detail::TestDescriptor;

// The bounds of the descriptors' section, provided by the linker; weak, since a program
// without tests has no such section.
extern "C" {
extern const TestDescriptor __start_runner_tests[] __attribute__((weak));
extern const TestDescriptor __stop_runner_tests[] __attribute__((weak));
extern const CaseTestDescriptor __start_runner_case_tests[] __attribute__((weak));
extern const CaseTestDescriptor __stop_runner_case_tests[] __attribute__((weak));
}

namespace {

std::string_view text(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

void apply_marks(const runner::detail::Marks& marks, TestEntry& entry) {
  entry.ignored = marks.ignored;
  entry.ignore_reason = text(marks.ignore_reason);
  entry.should_panic = marks.should_panic;
  entry.expected_panic = text(marks.expected_panic);
  entry.kind = marks.integration ? TestKind::Integration : TestKind::Unit;
}

std::string where(const TestEntry& entry) {
  return std::string(entry.file) + ":" + std::to_string(entry.line);
}

// The names of the cases of parameterised and typed tests, made at start; they live as
// long as the program, like the names in the descriptors.
std::deque<std::string>& case_names() {
  static std::deque<std::string> names;
  return names;
}

std::string where(const CaseTestDescriptor& test) { return std::string(text(test.file)) + ":" + std::to_string(test.line); }

// What follows the test's name in case `i`'s: "/label", "/3" or "<int>".
std::string case_suffix(const CaseTestDescriptor& test, std::size_t i) {
  // Appended to a string of its own: g++ 12 at -O3 takes a literal prepended to a
  // temporary for an overlapping copy.
  std::string suffix;
  if (test.types != nullptr) {
    suffix += '<';
    suffix += demangled_type_name(test.types[i]->name());
    suffix += '>';
    return suffix;
  }
  const char* label = test.label(test.table, i);
  suffix += '/';
  suffix += label == nullptr ? std::to_string(i) : std::string(label);
  return suffix;
}

// One entry per case of `test`, named after it.
void add_cases(const CaseTestDescriptor& test, std::vector<TestEntry>& entries) {
  const std::string name(test.name, test.name_size);
  if (test.count == 0) fatal("`" + name + "`, defined at " + where(test) + ", has no cases: its table is empty");
  std::vector<std::pair<std::string, std::size_t>> suffixes;
  suffixes.reserve(test.count);
  bool numbered = test.types == nullptr;
  for (std::size_t i = 0; i < test.count; ++i) {
    suffixes.emplace_back(case_suffix(test, i), i);
    numbered = numbered && test.label(test.table, i) == nullptr;
  }
  // Cases named by their numbers alone cannot be twins; labels and type names can.
  if (!numbered) {
    std::vector<const std::pair<std::string, std::size_t>*> sorted;
    sorted.reserve(suffixes.size());
    for (const auto& suffix : suffixes) sorted.push_back(&suffix);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return *a < *b; });
    const auto twin =
        std::adjacent_find(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first == b->first; });
    if (twin != sorted.end()) {
      fatal("two cases of `" + name + "`, defined at " + where(test) + ", are named `" + name + (*twin)->first +
            "`: cases " + std::to_string((*twin)->second) + " and " + std::to_string((*(twin + 1))->second));
    }
  }
  for (const auto& [suffix, i] : suffixes) {
    const std::string& full = case_names().emplace_back(name + suffix);
    TestEntry entry;
    entry.name = full;
    entry.file = text(test.file);
    entry.line = test.line;
    apply_marks(test.marks, entry);
    if (test.bodies != nullptr) {
      entry.test_body = test.bodies[i];
    } else {
      entry.test_body = test.body;
      entry.parameter = test.case_at(test.table, i);
    }
    entries.push_back(entry);
  }
}

std::vector<runner::detail::DynamicTestSource>& dynamic_sources() {
  static std::vector<runner::detail::DynamicTestSource> sources;
  return sources;
}

std::vector<EntrySource>& entry_sources() {
  static std::vector<EntrySource> sources;
  return sources;
}

bool tests_made_at_start() { return !dynamic_sources().empty() || !entry_sources().empty(); }

// Each source's tests are kept as one batch whose elements never move, so the names the
// entries view stay where they are.
std::vector<std::vector<runner::detail::DynamicTest>>& dynamic_batches() {
  static std::vector<std::vector<runner::detail::DynamicTest>> batches;
  return batches;
}

void add_dynamic_tests(std::vector<TestEntry>& entries) {
  std::vector<runner::detail::DynamicTest> made;
  for (const runner::detail::DynamicTestSource source : dynamic_sources()) source(made);
  const std::vector<runner::detail::DynamicTest>& batch = dynamic_batches().emplace_back(std::move(made));
  // Each source reserves room for the batch too, so that the entries grow once.
  for (const EntrySource source : entry_sources()) source(entries, batch.size());
  entries.reserve(entries.size() + batch.size());
  for (const runner::detail::DynamicTest& kept : batch) {
    TestEntry entry;
    entry.name = kept.name;
    entry.file = text(kept.file);
    entry.line = kept.line;
    entry.ignored = kept.ignored;
    entry.ignore_reason = text(kept.ignore_reason);
    entry.test_body = kept.body;
    entry.parameter = kept.parameter;
    entry.junit_class = kept.junit_class;
    entries.push_back(entry);
  }
}

std::span<const TestDescriptor> descriptor_section() {
  const TestDescriptor* begin = __start_runner_tests;
  if (begin == nullptr) return {};
  return {begin, static_cast<std::size_t>(__stop_runner_tests - begin)};
}

std::vector<TestEntry> read_registry() {
  const std::span<const TestDescriptor> descriptors = descriptor_section();
  const TestDescriptor* begin = descriptors.data();
  const std::size_t count = descriptors.size();
  // Sorted by index, so that each entry is moved once.
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  sort_by_name(order, begin);
  std::vector<TestEntry> entries;
  entries.reserve(count);
  for (const std::uint32_t i : order) entries.push_back(entry_of(begin[i]));
  // Each case of a parameterised or typed test is a test like any other from here on.
  const CaseTestDescriptor* const cases_begin = __start_runner_case_tests;
  const CaseTestDescriptor* const cases_end = __stop_runner_case_tests;
  const bool dynamic = tests_made_at_start();
  if (dynamic) add_dynamic_tests(entries);
  if (cases_begin != cases_end || dynamic) {
    std::size_t cases = 0;
    for (const CaseTestDescriptor* test = cases_begin; test != cases_end; ++test) cases += test->count;
    entries.reserve(entries.size() + cases);
    for (const CaseTestDescriptor* test = cases_begin; test != cases_end; ++test) add_cases(*test, entries);
    // Sorted by index, as above, so that each entry is moved once; 32-bit, so that the
    // indices and the sort's buffer take half the fresh pages.
    std::vector<std::uint32_t> merged(entries.size());
    std::iota(merged.begin(), merged.end(), std::uint32_t{0});
    std::stable_sort(merged.begin(), merged.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (const int names = entries[a].name.compare(entries[b].name); names != 0) return names < 0;
      const int files = entries[a].file.compare(entries[b].file);
      return files != 0 ? files < 0 : entries[a].line < entries[b].line;
    });
    // In place, cycle by cycle: a second array of entries would cost a start more in fresh
    // pages than the moves do.
    for (std::uint32_t start = 0; start < merged.size(); ++start) {
      if (merged[start] == start) continue;
      TestEntry held = std::move(entries[start]);
      std::uint32_t at = start;
      while (merged[at] != start) {
        const std::uint32_t from = merged[at];
        entries[at] = std::move(entries[from]);
        merged[at] = at;
        at = from;
      }
      entries[at] = std::move(held);
      merged[at] = at;
    }
  }
  const auto twin = std::adjacent_find(entries.begin(), entries.end(),
                                       [](const TestEntry& a, const TestEntry& b) { return a.name == b.name; });
  if (twin != entries.end()) {
    fatal("two tests are named `" + std::string(twin->name) + "`: one defined at " + where(*twin) +
          ", the other at " + where(*(twin + 1)));
  }
  return entries;
}

}  // namespace

TestRegistry registered_tests() {
  static const std::vector<TestEntry> entries = read_registry();
  return entries;
}

TestCatalog registered_catalog() {
  const std::span<const TestDescriptor> descriptors = descriptor_section();
  const CaseTestDescriptor* const cases_begin = __start_runner_case_tests;
  const bool only_descriptors = cases_begin == __stop_runner_case_tests && !tests_made_at_start();
  // The other kinds are made at start and merged with these: all of it is read, as before.
  if (!only_descriptors) return TestCatalog::of(registered_tests());
  // Twins stop the program here, whatever the command line asks.
  auto index = std::make_shared<NameIndex>(descriptors);
  if (index->has_twins()) return TestCatalog::of(registered_tests());
  return {descriptors.size(), [descriptors, index](const TestCatalog::Names& names, const TestCatalog::Keep& keep) {
            // Each selection's entries stay as long as the program, like the registry's, in
            // the descriptors' order: the pointers returned give the name order.
            static std::deque<std::vector<TestEntry>> made;
            std::vector<TestEntry>& entries = made.emplace_back();
            std::vector<std::uint32_t> kept;
            // Every descriptor, or those of the names asked for exactly, in ascending order.
            std::vector<std::uint32_t> named;
            if (names.exact.empty()) {
              // Names are not looked up: the table's pages go to what this selection makes.
              index->release();
            } else {
              if (index->released()) *index = NameIndex(descriptors);
              for (const std::string& name : names.exact) {
                if (const std::optional<std::uint32_t> i = index->find(name)) named.push_back(*i);
              }
              std::sort(named.begin(), named.end());
              named.erase(std::unique(named.begin(), named.end()), named.end());
            }
            const std::size_t candidates = names.exact.empty() ? descriptors.size() : named.size();
            entries.reserve(candidates);
            kept.reserve(candidates);
            for (std::size_t n = 0; n < candidates; ++n) {
              const std::uint32_t i = names.exact.empty() ? static_cast<std::uint32_t>(n) : named[n];
              const runner::detail::TestRecord& record = descriptors[i].record();
              if (names.keep && !names.keep(name_of(record))) continue;
              entries.push_back(entry_of(descriptors[i]));
              if (keep(entries.back())) {
                kept.push_back(i);
              } else {
                entries.pop_back();
              }
            }
            // A descriptor's entry is at its index among the kept ones, which is its own
            // index when all are kept.
            const bool all = kept.size() == descriptors.size();
            const std::vector<std::uint32_t> ascending = all ? std::vector<std::uint32_t>() : kept;
            sort_by_name(kept, descriptors.data());
            std::vector<const TestEntry*> selected;
            selected.reserve(kept.size());
            for (const std::uint32_t i : kept) {
              const auto at = all ? i : std::lower_bound(ascending.begin(), ascending.end(), i) - ascending.begin();
              selected.push_back(&entries[static_cast<std::size_t>(at)]);
            }
            return selected;
          }};
}

void runner::detail::add_dynamic_test_source(DynamicTestSource source) { dynamic_sources().push_back(source); }

void add_entry_source(EntrySource source) { entry_sources().push_back(source); }
