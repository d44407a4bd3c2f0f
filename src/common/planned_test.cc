#include "common/planned_test.h"

PlannedTest plan_test(const TestEntry& entry, const ActionRules& rules) {
  const bool marked = entry.ignored && rules.honour_ignore_marks;
  const bool measured = entry.benchmark && rules.measure_benchmarks;
  const bool dies = entry.death != TestEntry::Death::None;
  if (marked || (!rules.run_tests && !measured) || (dies && !rules.own_process)) {
    // A death test left out of a run of benchmarks says so, wherever it would have run.
    return PlannedTest{&entry, TestAction::Ignore, !marked && dies};
  }
  return PlannedTest{&entry, measured ? TestAction::Measure : TestAction::Run};
}
