/*
 * Checks the decisions plan_run makes before a run starts: which registered tests stay, what is to
 * be done with each, where the benchmarks begin, and which seed and thread count apply. Each test
 * builds its settings from the defaults with `with` and hands them to `plan`, which supplies a
 * fixed registry and probes that count their calls. The results are then compared, either as one
 * line of text made by `shown` or field by field. The probe counts matter as much as the answers,
 * since a probe should be asked only when nothing else settles the value.
 */
#include "entry/run_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "exec/seeded_order.h"

namespace {

// The expected texts below depend on both the order and the contents here. Six entries are
// registered, so in each table row the tests shown and the number after "out" add up to six, and
// adding an entry changes nearly every row.
const TestEntry kRegistry[] = {
    {.name = "a::plain"},
    {.name = "a::ignored", .ignored = true, .ignore_reason = "slow"},
    {.name = "b::bench", .benchmark = true},
    {.name = "b::ignored_bench", .ignored = true, .ignore_reason = "flaky", .benchmark = true},
    {.name = "c::dies", .death = TestEntry::Death::Exit, .death_value = 3},
    {.name = "d::tagged", .tags = "db"},
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new action. The "?" is reached only by a value that no case names.
const char* action_name(TestAction action) {
  switch (action) {
    case TestAction::Run: return "run";
    case TestAction::Measure: return "measure";
    case TestAction::Ignore: return "ignore";
  }
  return "?";
}

// "name action(reason)" for each planned test in order, "|" where the benchmarks begin,
// and how many were filtered out.
std::string shown(const RunPlan& plan) {
  std::string out;
  // The loop goes one step past the last test so that the bar is printed even when no benchmark
  // part follows. With six tests and measured_from at 6, the bar comes out on the seventh step,
  // just before the break.
  for (std::size_t i = 0; i <= plan.tests.size(); ++i) {
    if (i == plan.measured_from) out += "| ";
    if (i == plan.tests.size()) break;
    const PlannedTest& test = plan.tests[i];
    out += std::string(test.entry->name) + " " + action_name(test.action);
    if (test.action == TestAction::Ignore) out += "(" + std::string(test.ignore_reason()) + ")";
    out += " ";
  }
  return out + "out " + std::to_string(plan.filtered_out);
}

// The probes update these counts by reference, so a test can tell whether a value was asked for
// and how often. Reusing one object across several plans adds the counts up.
struct Probed {
  int processors = 0;
  int clock = 0;
  std::uint64_t available = 7;  // what the processor probe answers
};

// Each probe lambda uses the comma operator to count the call first and then give its answer. The
// clock's answer is fixed at 99, which lets a test recognise a seed that came from the clock.
RunPlan plan(const RunSettings& settings, const RunEnvironment& environment, Probed& probed,
             bool processes = true) {
  return plan_run(settings, TestCatalog::of(kRegistry), environment,
                  PlanProbes{.processes_available = processes,
                             .processors = [&] { return ++probed.processors, probed.available; },
                             .wall_clock_seed = [&] { return ++probed.clock, std::uint64_t{99}; }});
}

// Starts from default settings and applies one change, so a table row states only what differs
// from a plain run.
template <typename Change>
RunSettings with(Change change) {
  RunSettings settings;
  change(settings);
  return settings;
}

}  // namespace

TEST(RunPlanTest, EachTestGetsItsActionAndTheBenchmarksComeLast) {
  const std::string death = "c::dies ignore(death test, run only in worker processes) ";
  // Turning tests off as well leaves ordinary tests in the plan with the action ignore and an
  // empty reason, rather than filtering them out.
  const auto bench = [](RunSettings& s) { s.run_benchmarks = true, s.run_tests = false; };
  struct Case {
    const char* what;
    RunSettings settings;
    RunEnvironment environment;
    bool processes;
    std::string expected;
  };
  // Without run_benchmarks a benchmark runs as an ordinary test in its registered place. With it,
  // benchmarks move behind the bar, and an ignored one moves too but keeps its ignore action.
  const Case cases[] = {
      {"plain run", {}, {}, true,
       "a::plain run a::ignored ignore(slow) b::bench run b::ignored_bench ignore(flaky) c::dies run "
       "d::tagged run | out 0"},
      {"in this process", {}, {}, false,
       "a::plain run a::ignored ignore(slow) b::bench run b::ignored_bench ignore(flaky) " + death +
           "d::tagged run | out 0"},
      {"forced in process", with([](RunSettings& s) { s.force_in_process = true; }), {}, true,
       "a::plain run a::ignored ignore(slow) b::bench run b::ignored_bench ignore(flaky) " + death +
           "d::tagged run | out 0"},
      // A death test left out of a run of benchmarks says why as it would in this process.
      {"benchmarks only", with(bench), {}, true,
       "a::plain ignore() a::ignored ignore(slow) " + death +
           "d::tagged ignore() | b::bench measure b::ignored_bench ignore(flaky) out 0"},
      {"benchmarks and tests", with([](RunSettings& s) { s.run_benchmarks = true; }), {}, true,
       "a::plain run a::ignored ignore(slow) c::dies run d::tagged run | b::bench measure "
       "b::ignored_bench ignore(flaky) out 0"},
      {"ignored included", with([](RunSettings& s) { s.ignored_mode = IgnoredMode::Include; }), {}, true,
       "a::plain run a::ignored run b::bench run b::ignored_bench run c::dies run d::tagged run | out 0"},
      {"ignored only", with([](RunSettings& s) { s.ignored_mode = IgnoredMode::Only; }), {}, true,
       "a::ignored run b::ignored_bench run | out 4"},
      {"name filter", with([](RunSettings& s) { s.name_filters = {"a::"}; }), {}, true,
       "a::plain run a::ignored ignore(slow) | out 4"},
      {"exact names, one twice and one only a prefix",
       with([](RunSettings& s) { s.name_filters = {"c::dies", "a::plain", "a::plain", "a::"}, s.exact_match = true; }),
       {}, true, "a::plain run c::dies run | out 4"},
      {"exact names and skips", with([](RunSettings& s) {
         // A skip wins over an exact name: a::plain is both chosen and skipped, so only c::dies is
         // left and five are out.
         s.name_filters = {"c::dies", "a::plain"}, s.skip_filters = {"a::plain"}, s.exact_match = true;
       }),
       {}, true, "c::dies run | out 5"},
      {"tags", {}, RunEnvironment{.tags = parse_tag_expression("db")}, true, "d::tagged run | out 5"},
      {"bridge filter", {}, RunEnvironment{.bridge_filter = "b::"}, true,
       "b::bench run b::ignored_bench ignore(flaky) | out 4"},
      // The shard splits what the filters kept.
      {"shard after filters", with([](RunSettings& s) { s.skip_filters = {"a::plain"}; }),
       RunEnvironment{.shard = Shard{1, 2}}, true, "b::bench run c::dies run | out 4"},
  };
  // No row shuffles, so the clock must not be asked in any of them.
  for (const Case& c : cases) {
    Probed probed;
    EXPECT_EQ(shown(plan(c.settings, c.environment, probed, c.processes)), c.expected) << c.what;
    EXPECT_EQ(probed.clock, 0) << c.what;
  }
}

TEST(RunPlanTest, EntriesStayAsRegistered) {
  Probed probed;
  const RunPlan planned = plan(with([](RunSettings& s) { s.ignored_mode = IgnoredMode::Include; }), {}, probed);
  ASSERT_EQ(planned.tests.size(), std::size(kRegistry));
  // Compares addresses, not contents: a planned test must point at the registry's own entry, not
  // at a copy.
  for (std::size_t i = 0; i < planned.tests.size(); ++i) EXPECT_EQ(planned.tests[i].entry, &kRegistry[i]);
  // Including ignored tests changes the planned action only; the entry keeps its flag.
  EXPECT_TRUE(kRegistry[1].ignored);
}

// One Probed serves all three plans, so the clock count staying at 1 after the second plan shows
// that a given seed keeps the clock from being asked.
TEST(RunPlanTest, ShuffleKeepsTheBenchmarksLastAndTakesTheClockOnlyWithoutASeed) {
  const auto shuffled = [](RunSettings& s) { s.shuffle = true, s.run_benchmarks = true; };
  Probed probed;
  const RunPlan by_clock = plan(with(shuffled), {}, probed);
  EXPECT_EQ(probed.clock, 1);
  EXPECT_EQ(by_clock.seed, 99u);
  const RunPlan by_seed =
      plan(with([&](RunSettings& s) { shuffled(s), s.shuffle_seed = 5; }), {}, probed);
  EXPECT_EQ(probed.clock, 1);
  EXPECT_EQ(by_seed.seed, 5u);
  const RunPlan unshuffled = plan(with([](RunSettings& s) { s.run_benchmarks = true; }), {}, probed);
  EXPECT_EQ(unshuffled.seed, std::nullopt);
  for (const RunPlan* shuffled_plan : {&by_clock, &by_seed}) {
    // Each part must be in shuffle_key order on its own. Sorting the whole plan at once would mix
    // the two benchmarks in with the four tests.
    for (const auto part : {shuffled_plan->side_by_side(), shuffled_plan->measured()}) {
      EXPECT_TRUE(std::is_sorted(part.begin(), part.end(), [&](const PlannedTest& a, const PlannedTest& b) {
        return shuffle_key(*shuffled_plan->seed, a.entry->name) < shuffle_key(*shuffled_plan->seed, b.entry->name);
      }));
    }
    EXPECT_EQ(shuffled_plan->measured().size(), 2u);
    EXPECT_EQ(shuffled_plan->measured_from, unshuffled.measured_from);
  }
  // Guards against a shuffle that leaves the registered order as it was.
  EXPECT_NE(shown(by_clock), shown(unshuffled));
}

// The option beats the variable, and the variable beats the processor count. Only the processor
// count is limited by the number of tests: 7 processors and six tests give 6 threads, while an
// option of 9 stays 9. With one test or none the answer is 1 and the processors are not asked.
TEST(RunPlanTest, ThreadCountIsWorkedOutOnce) {
  struct Case {
    const char* what;
    RunSettings settings;
    RunEnvironment environment;
    std::uint64_t available;
    std::uint64_t threads;
    int probes;
  };
  const auto only = [](const char* filter) { return with([=](RunSettings& s) { s.name_filters = {filter}; }); };
  const Case cases[] = {
      {"option", with([](RunSettings& s) { s.thread_count = 3; }), RunEnvironment{.threads = 5}, 7, 3, 0},
      {"option above the tests", with([](RunSettings& s) { s.thread_count = 9; }), {}, 7, 9, 0},
      {"variable", {}, RunEnvironment{.threads = 5}, 7, 5, 0},
      {"variable with one test", only("d::"), RunEnvironment{.threads = 5}, 7, 5, 0},
      {"processors", {}, {}, 4, 4, 1},
      {"processors, as many as the tests", {}, {}, 7, 6, 1},
      {"two tests", only("a::"), {}, 7, 2, 1},
      {"one test", only("d::"), {}, 7, 1, 0},
      {"nothing to run", only("none"), {}, 7, 1, 0},
  };
  for (const Case& c : cases) {
    Probed probed;
    probed.available = c.available;
    EXPECT_EQ(plan(c.settings, c.environment, probed).threads, c.threads) << c.what;
    EXPECT_EQ(probed.processors, c.probes) << c.what;
  }
}
