/*
 * Translates a registered test's compact record into the TestEntry the harness works with,
 * splitting the flag bits into fields and pairing text pointers with their stored sizes.
 */
#include "entry/descriptor_entry.h"

#include <string_view>

using runner::detail::TestDescriptor;

TestEntry entry_of(const TestDescriptor& descriptor) {
  using runner::detail::TestRecord;
  const TestRecord& record = descriptor.record();
  const bool benchmark = (record.flags & TestRecord::kBenchmark) != 0;
  TestEntry entry;
  entry.name = name_of(record);
  entry.file = std::string_view(record.file(), record.file_size);
  entry.line = record.line;
  entry.ignored = (record.flags & TestRecord::kIgnored) != 0;
  entry.ignore_reason = std::string_view(record.ignore_reason(), record.ignore_reason_size);
  entry.should_panic = (record.flags & TestRecord::kShouldPanic) != 0;
  entry.expected_panic = std::string_view(record.expected_panic(), record.expected_panic_size);
  // A record without the integration bit counts as a unit test.
  entry.kind = (record.flags & TestRecord::kIntegration) != 0 ? TestKind::Integration : TestKind::Unit;
  entry.benchmark = benchmark;
  entry.timeout_ms = record.timeout_ms;
  // A plain cast: the record's numbers must match the values of TestEntry::Death.
  entry.death = static_cast<TestEntry::Death>(record.death);
  entry.death_value = static_cast<int>(record.death_value);
  entry.retries = record.retries;
  entry.tags = std::string_view(record.tags(), record.tags_size);
  // The descriptor is asked only for the body that the benchmark bit names; the other pointer
  // stays null.
  entry.test_body = benchmark ? nullptr : descriptor.test_body();
  entry.bench_body = benchmark ? descriptor.bench_body() : nullptr;
  return entry;
}
