#include "entry/run_plan.h"

#include <algorithm>

#include "exec/seeded_order.h"
#include "settings/bridge_filter.h"
#include "settings/tag_selection.h"
#include "settings/test_selection.h"

namespace {

ActionRules action_rules(const RunSettings& settings, bool in_processes) {
  return ActionRules{.honour_ignore_marks = settings.ignored_mode == IgnoredMode::Normal,
                     .run_tests = settings.run_tests,
                     .measure_benchmarks = settings.run_benchmarks,
                     .own_process = in_processes};
}

void add_planned(const TestEntry& entry, const ActionRules& rules, std::vector<PlannedTest>& tests) {
  tests.push_back(plan_test(entry, rules));
}

}  // namespace

std::vector<const TestEntry*> selected_entries(const RunSettings& settings, const TestCatalog& registry,
                                               const RunEnvironment& environment) {
  TestCatalog::Names names;
  if (settings.exact_match) names.exact = settings.name_filters;
  // Without filters every name is kept: no predicate to ask 10,000 times.
  if (!settings.name_filters.empty() || !settings.skip_filters.empty()) {
    names.keep = [&](std::string_view name) { return selected_by_name(settings, name); };
  }
  std::vector<const TestEntry*> selected = registry.select(
      names, [&](const TestEntry& entry) {
        return selected_by_settings(settings, entry) &&
               (!environment.tags || tags_match(*environment.tags, entry.tags)) &&
               (!environment.bridge_filter || bridge_filter_keeps(*environment.bridge_filter, entry));
      });
  // Tests of other shards count as filtered out.
  if (environment.shard) keep_shard(selected, *environment.shard);
  return selected;
}

RunPlan plan_run(const RunSettings& settings, const TestCatalog& registry, const RunEnvironment& environment,
                 const PlanProbes& probes) {
  RunPlan plan;
  // Tests run in worker processes of this program, so one that crashes fails alone,
  // unless asked to run in this process.
  plan.in_processes = !settings.force_in_process && probes.processes_available;
  const std::vector<const TestEntry*> selected = selected_entries(settings, registry, environment);
  plan.filtered_out = registry.size - selected.size();
  const ActionRules rules = action_rules(settings, plan.in_processes);
  plan.tests.reserve(selected.size());
  for (const TestEntry* entry : selected) add_planned(*entry, rules, plan.tests);

  if (settings.thread_count) {
    plan.threads = *settings.thread_count;
  } else if (environment.threads) {
    plan.threads = *environment.threads;
  } else if (plan.tests.size() >= 2) {
    // The processors are counted only when more than one test could use them.
    plan.threads = std::min<std::uint64_t>(probes.processors(), plan.tests.size());
  }
  plan.thresholds = settings.time_thresholds;

  plan.seed = settings.shuffle_seed;
  if (!plan.seed && settings.shuffle) plan.seed = probes.wall_clock_seed();
  if (plan.seed) shuffle_tests(plan.tests, *plan.seed);
  // Benchmarks run after the tests, one at a time, so nothing disturbs their timing; an
  // ignored one is reported in their place.
  plan.benchmarks_apart = settings.run_benchmarks;
  const auto measured = std::stable_partition(plan.tests.begin(), plan.tests.end(), [&](const PlannedTest& test) {
    return !(plan.benchmarks_apart && test.entry->benchmark);
  });
  plan.measured_from = static_cast<std::size_t>(measured - plan.tests.begin());
  return plan;
}
