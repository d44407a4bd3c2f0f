#include "entry/test_registry.h"

#include <runner/detail/registration.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "common/fatal.h"

using runner::detail::TestDescriptor;

// The bounds of the descriptors' section, provided by the linker; weak, since a program
// without tests has no such section.
extern "C" {
extern const TestDescriptor __start_runner_tests[] __attribute__((weak));
extern const TestDescriptor __stop_runner_tests[] __attribute__((weak));
}

namespace {

std::string_view text(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

TestEntry entry_for(const TestDescriptor& descriptor) {
  TestEntry entry;
  entry.name = std::string_view(descriptor.name, descriptor.name_size);
  entry.file = text(descriptor.file);
  entry.line = descriptor.line;
  entry.ignored = descriptor.marks.ignored;
  entry.ignore_reason = text(descriptor.marks.ignore_reason);
  entry.should_panic = descriptor.marks.should_panic;
  entry.expected_panic = text(descriptor.marks.expected_panic);
  entry.kind = descriptor.marks.integration ? TestKind::Integration : TestKind::Unit;
  entry.benchmark = descriptor.bench != nullptr;
  entry.timeout_ms = descriptor.marks.timeout_ms;
  entry.death = static_cast<TestEntry::Death>(descriptor.marks.death);
  entry.death_value = static_cast<int>(descriptor.marks.death_value);
  entry.retries = descriptor.marks.retries;
  entry.tags = text(descriptor.marks.tags);
  entry.test_body = descriptor.test;
  entry.bench_body = descriptor.bench;
  return entry;
}

std::string where(const TestEntry& entry) {
  return std::string(entry.file) + ":" + std::to_string(entry.line);
}

std::vector<TestEntry> read_registry() {
  const TestDescriptor* begin = __start_runner_tests;
  const TestDescriptor* end = __stop_runner_tests;
  const std::size_t count = begin == nullptr ? 0 : static_cast<std::size_t>(end - begin);
  // Sorted by index, so that each entry is moved once.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto name = [&](std::size_t i) { return std::string_view(begin[i].name, begin[i].name_size); };
  // Twins are told apart by where they were defined, whatever order the sections had.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (const int names = name(a).compare(name(b)); names != 0) return names < 0;
    const int files = std::string_view(begin[a].file).compare(begin[b].file);
    return files != 0 ? files < 0 : begin[a].line < begin[b].line;
  });
  std::vector<TestEntry> entries;
  entries.reserve(count);
  for (const std::size_t i : order) entries.push_back(entry_for(begin[i]));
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
