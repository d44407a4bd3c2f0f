/*
 * Turns each test or benchmark declared through a Registration object into a TestEntry and hands
 * it to register_test. Both constructors let entry_for fill in the name, location and marks, then
 * add the function to run, which for a benchmark takes a Bencher and comes with a flag.
 */
#include <runner/test.h>

#include "common/test_entry.h"
#include "entry/test_registry.h"

namespace runner::detail {
namespace {

TestEntry entry_for(std::string_view name, const char* file, unsigned line, const MarkList& marks) {
  TestEntry entry;
  entry.name = name;
  entry.file = file;
  entry.line = line;
  for (const Mark& mark : marks) {
    // A string_view must not be built from a null pointer, so a mark without text yields an empty
    // one. If a kind is repeated, the last mark's text wins.
    const std::string_view text = mark.text == nullptr ? std::string_view() : std::string_view(mark.text);
    switch (mark.kind) {
      case Mark::Kind::Ignore:
        entry.ignored = true;
        entry.ignore_reason = text;
        break;
      case Mark::Kind::ShouldPanic:
        entry.should_panic = true;
        entry.expected_panic = text;
        break;
      case Mark::Kind::Integration: entry.kind = TestKind::Integration; break;
    }
  }
  return entry;
}

}  // namespace

Registration::Registration(std::string_view name, void (*test)(), const char* file, unsigned line,
                           MarkList marks) {
  TestEntry entry = entry_for(name, file, line, marks);
  entry.test_body = test;
  register_test(entry);
}

Registration::Registration(std::string_view name, void (*bench)(Bencher&), const char* file,
                           unsigned line, MarkList marks) {
  TestEntry entry = entry_for(name, file, line, marks);
  entry.benchmark = true;
  entry.bench_body = bench;
  register_test(entry);
}

}  // namespace runner::detail
