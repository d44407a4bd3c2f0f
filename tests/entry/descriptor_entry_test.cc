/*
 * Checks that a descriptor, and the record it points at, turn back into the test entry they were
 * made from. The records are built at compile time by test_record; at run time point_at aims a
 * descriptor at one of them and at a body's address, and entry_of reads the result into a
 * TestEntry that is compared field by field. A second test moves one descriptor between records
 * that lie before and after it in memory and reads them back without entry_of.
 */
#include "entry/descriptor_entry.h"

#include <gtest/gtest.h>

// The marks, without the short macros that GoogleTest's own would clash with.
#define RUNNER_NO_SHORT_MACROS
#include <runner/test.h>

#include <cstdint>
#include <string>

using runner::detail::Marks;
using runner::detail::record_text_size;
using runner::detail::test_record;
using runner::detail::TestDescriptor;

namespace {

using namespace runner::marks;

// The two bodies differ in signature, as a test's and a benchmark's do, so a body handed back
// through the wrong field cannot compare equal.
void plain_body() {}
void bench_body(runner::Bencher&) {}

// Records as TEST and BENCH make them, each text beside the others so that a text read
// from the wrong place shows.
constexpr Marks kEveryMark{ignore("not today"), should_panic("boom"), integration, timeout_ms(250),
                           killed_by(6), retry(2), tags("net slow")};
// The space for the texts is a template argument, worked out from the same name length, file and
// marks that are then passed again; the two sets must agree. The length leaves out the closing
// NUL: "suite::one" is 10.
constexpr auto kPlain = test_record<record_text_size(10, "dir/a.cc", Marks{})>("suite::one", 10, "dir/a.cc", 7,
                                                                            Marks{}, false);
// 4294967295 is the largest 32-bit value, so a line number cut to fewer bits would show.
constexpr auto kMarked = test_record<record_text_size(10, "dir/b.cc", kEveryMark)>("suite::two", 10, "dir/b.cc",
                                                                                4294967295u, kEveryMark, false);
// An exit status of 0 looks like no value at all, so the kind of death has to come through by
// itself. `ignore` stands here without a reason.
constexpr Marks kExits{exits_with(0), ignore};
// The name has a NUL inside, so its length must be given: counting up to the first NUL would yield
// 1, not 3.
constexpr auto kExitsWith = test_record<record_text_size(3, "c.cc", kExits)>("a\0b", 3, "c.cc", 1, kExits, false);
constexpr Marks kIgnored{ignore};
constexpr auto kBench = test_record<record_text_size(8, "d.cc", kIgnored)>("bench::x", 8, "d.cc", 12, kIgnored, true);

TEST(DescriptorEntryTest, CarriesEveryPartOfTheRecord) {
  struct Case {
    const runner::detail::TestRecord* record;
    std::uintptr_t body;
    TestEntry expected;
  };
  // Bodies of both signatures become plain integers, the form point_at takes, so one table can
  // hold tests and a benchmark.
  const auto address = [](auto* body) { return reinterpret_cast<std::uintptr_t>(body); };
  const Case cases[] = {
      {&kPlain.head, address(&plain_body),
       {.name = "suite::one", .file = "dir/a.cc", .line = 7, .test_body = &plain_body}},
      {&kMarked.head, address(&plain_body),
       {.name = "suite::two",
        .file = "dir/b.cc",
        .line = 4294967295u,
        .ignored = true,
        .should_panic = true,
        .kind = TestKind::Integration,
        .death = TestEntry::Death::Signal,
        .ignore_reason = "not today",
        .expected_panic = "boom",
        .timeout_ms = 250,
        .death_value = 6,
        .retries = 2,
        .tags = "net slow",
        .test_body = &plain_body}},
      {&kExitsWith.head, address(&plain_body),
       {.name = std::string_view("a\0b", 3),
        .file = "c.cc",
        .line = 1,
        .ignored = true,
        .death = TestEntry::Death::Exit,
        .test_body = &plain_body}},
      {&kBench.head, address(&bench_body),
       {.name = "bench::x", .file = "d.cc", .line = 12, .ignored = true, .benchmark = true, .bench_body = &bench_body}},
  };
  for (const Case& c : cases) {
    // Within 2 GB of the records and bodies, as in one program.
    static TestDescriptor descriptor;
    // The same descriptor is aimed anew for each case, so nothing of the previous one may remain.
    // The last argument is the name's hash, which no check below reads.
    descriptor.point_at(*c.record, c.body, 0);
    const TestEntry entry = entry_of(descriptor);
    const TestEntry& expected = c.expected;
    SCOPED_TRACE(std::string(expected.name));
    EXPECT_EQ(entry.name, expected.name);
    EXPECT_EQ(entry.file, expected.file);
    EXPECT_EQ(entry.line, expected.line);
    EXPECT_EQ(entry.ignored, expected.ignored);
    EXPECT_EQ(entry.should_panic, expected.should_panic);
    EXPECT_EQ(entry.kind, expected.kind);
    EXPECT_EQ(entry.death, expected.death);
    EXPECT_EQ(entry.ignore_reason, expected.ignore_reason);
    EXPECT_EQ(entry.expected_panic, expected.expected_panic);
    EXPECT_EQ(entry.benchmark, expected.benchmark);
    EXPECT_EQ(entry.timeout_ms, expected.timeout_ms);
    EXPECT_EQ(entry.death_value, expected.death_value);
    EXPECT_EQ(entry.retries, expected.retries);
    EXPECT_EQ(entry.tags, expected.tags);
    // Each case sets one of the two bodies; the other is compared with the default of TestEntry.
    EXPECT_EQ(entry.test_body, expected.test_body);
    EXPECT_EQ(entry.bench_body, expected.bench_body);
    // Texts are NUL-terminated where they lie: a thread is named after the test's name.
    EXPECT_EQ(entry.name.data()[entry.name.size()], '\0');
  }
}

TEST(DescriptorEntryTest, FindsARecordOnEitherSideOfItsDescriptor) {
  // Members lie in memory in the order they are declared, so the distance from the descriptor is
  // negative to `before` and positive to `after`. Static storage keeps the three near bench_body,
  // which a stack object need not be.
  static struct Layout {
    runner::detail::TestRecord before;
    TestDescriptor descriptor;
    runner::detail::TestRecord after;
  } layout;
  const runner::detail::TestRecord* const records[] = {&layout.before, &layout.after, &kPlain.head};
  for (const runner::detail::TestRecord* record : records) {
    layout.descriptor.point_at(*record, reinterpret_cast<std::uintptr_t>(&bench_body), 7);
    EXPECT_EQ(&layout.descriptor.record(), record);
    EXPECT_EQ(layout.descriptor.bench_body(), &bench_body);
    EXPECT_EQ(layout.descriptor.name_hash, 7u);
  }
}

}  // namespace
