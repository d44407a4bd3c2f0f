/*
 * Runs a planned test on the calling thread and turns what happened into one TestResult. The
 * overloads end in a retry loop, which calls run_attempt until an attempt does not fail, ends
 * early or uses up the retries. Each attempt that runs the test gets a new TestContext, where
 * failures and escaped exceptions are recorded while the body and then the benchmark run. The
 * outcome is judged from that context once both are over, and the output is taken last, so that
 * failures added while judging are part of it.
 */
#include "exec/run_test.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <typeinfo>

#include "common/fatal.h"
#include "common/type_name.h"
#include "exec/bencher.h"
#include "exec/shared_fixtures.h"
#include "exec/subcase_paths.h"
#include "exec/test_context.h"

namespace {

// Both limits are exclusive and the critical one is tested first. With a warn time of 50 ms and a
// critical time of 100 ms, a test of exactly 100 ms rates Warn and one nanosecond more rates
// Critical. Without thresholds every test is Fast.
TimeRating rate(const TestRunOptions& options, const TestEntry& test, const Elapsed& time) {
  if (!options.thresholds) return TimeRating::Fast;
  const ThresholdPair pair = thresholds_for(*options.thresholds, test.kind);
  const std::uint64_t nanoseconds = time.as_nanoseconds();
  if (nanoseconds > pair.critical_ms * 1'000'000) return TimeRating::Critical;
  if (nanoseconds > pair.warn_ms * 1'000'000) return TimeRating::Warn;
  return TimeRating::Fast;
}

// Runs `body`; anything that escapes it is a failure of the test. `paths` names the
// subcases an exception left, if any. Whether it returned.
template <class Body>
bool guarded(TestContext& context, const SubcasePaths& paths, Body body) {
  // TestAborted needs its own empty handler: in the catch-all below, a failed requirement would be
  // recorded a second time.
  try {
    body();
    return true;
  } catch (const TestAborted&) {
    // Recorded by the requirement that threw it.
  } catch (const FatalError& error) {
    // Its report has gone to the test's output through the report hook.
    context.add_reported_failure(error.message);
  } catch (const std::exception& error) {
    context.add_failure("test threw " + current_exception_type() + ": " + error.what() + "\n" + paths.where_unwound());
  } catch (...) {
    context.add_failure("test threw an exception of type " + current_exception_type() + "\n" + paths.where_unwound());
  }
  return false;
}

// Runs the test's body once for each path through its subcases, then its benchmark. A
// benchmark's figure, when it was measured.
std::optional<BenchFigure> run_guarded(const TestEntry& test, bool measure, TestContext& context) {
  SubcasePaths paths;
  bool ready = true;
  bool returned = true;
  do {
    paths.begin_pass();
    returned = guarded(context, paths, [&] {
      // Stays false when acquire_global_fixtures throws, which ends the passes and keeps the
      // benchmark from running. An exception from the body itself leaves it true, so the remaining
      // subcase paths still get their pass.
      ready = false;
      acquire_global_fixtures();
      ready = true;
      if (test.test_body != nullptr) test.test_body();
    });
  } while (ready && paths.more(!returned));
  std::optional<BenchFigure> figure;
  if (ready && test.bench_body != nullptr) {
    // The figure is assigned only if run_bench_body returns; when it throws, the failure is
    // recorded and the figure stays empty.
    guarded(context, paths,
            [&] { figure = run_bench_body(test, measure ? BenchMode::Measure : BenchMode::Once); });
  }
  return figure;
}

}  // namespace

ThresholdPair thresholds_for(const TimeThresholds& thresholds, TestKind kind) {
  switch (kind) {
    case TestKind::Unit: return thresholds.unit;
    case TestKind::Integration: return thresholds.integration;
    case TestKind::Doctest: return thresholds.doctest;
  }
  return thresholds.unit;
}

std::string current_exception_type() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  // Null when the exception is not a C++ one, which the catch-all can also receive.
  if (type == nullptr) return "<unknown>";
  return demangled_type_name(type->name());
}

std::string expected_death(const TestEntry& test) {
  const std::string value = std::to_string(test.death_value);
  if (test.death == TestEntry::Death::Exit) return "exits_with(" + value + ")";
  // Gives the name without its prefix, or null for a number that is no signal: 9 becomes
  // killed_by(SIGKILL), an unknown number is printed as it is.
  const char* abbreviation = ::sigabbrev_np(test.death_value);
  return "killed_by(" + (abbreviation ? "SIG" + std::string(abbreviation) : value) + ")";
}

TestResult run_test_in_place(const PlannedTest& test, const TestRunOptions& options) {
  // With a null end_early the context is given no way to end early, and the dereference relies on
  // that: an empty result would be undefined behaviour here.
  return *run_test_in_place(test, options, nullptr, 0);
}

TestResult run_test_in_place(const TestEntry& test, const TestRunOptions& options) {
  return run_test_in_place(plan_test(test, ActionRules{.measure_benchmarks = true}), options);
}

namespace {

// One attempt, without regard to retries. An empty result means the test was ended early and its
// result is reported elsewhere, so the caller must neither judge nor retry it.
std::optional<TestResult> run_attempt(const PlannedTest& planned, const TestRunOptions& options,
                                      const TestContext::EndEarly& end_early, pid_t run_process) {
  const TestEntry& test = *planned.entry;
  TestResult result;
  result.test = &test;
  if (planned.action == TestAction::Ignore) {
    result.outcome = TestOutcome::Ignored;
    result.message = planned.ignore_reason();
    return result;
  }
  const auto shared = std::make_shared<TestContext>(test, options.capture, options.report_line_start);
  TestContext& context = *shared;
  if (end_early) context.set_end_early(end_early, run_process);
  const std::uint64_t start = monotonic_nanoseconds();
  {
    const CurrentTest current(context);
    const char* thread = thread_name();
    set_thread_name(test.name.data());
    result.bench = run_guarded(test, planned.action == TestAction::Measure, context);
    // Puts the thread's own name back, since the calling thread goes on to other work after the
    // test.
    set_thread_name(thread);
  }
  if (context.ended_early()) return std::nullopt;
  result.exec_time = elapsed_since(start);
  result.time_rating = rate(options, test, result.exec_time);

  std::string problem;  // why a should_panic or death test fails
  const std::optional<std::string> skipped = context.skip_reason();
  // A failure outweighs a skip unless the test is marked should_panic: a plain test that fails and
  // also skips goes on to be Failed, while a should_panic test that does both is Ignored.
  if (skipped && (test.should_panic || !context.failed())) {
    result.outcome = TestOutcome::Ignored;
    result.message = *skipped;
  } else if (test.death != TestEntry::Death::None) {
    problem = "test returned, but it is marked " + expected_death(test) + ": its process was to end that way";
  } else if (test.should_panic) {
    if (!context.failed()) {
      problem = "test did not fail, but it is marked should_panic";
    } else if (!test.expected_panic.empty() && !context.expected_panic_seen()) {
      problem = "test failed, but no failure message contains the expected text \"" +
                std::string(test.expected_panic) + "\"";
    }
  }
  if (result.outcome == TestOutcome::Ignored) {
    // Skipped at run time, as said above.
  } else if (!problem.empty()) {
    // Must come before context.finish(), which yields the output, and before problem is moved from
    // on the way into the message.
    context.add_failure(problem + "\n");
    result.outcome = TestOutcome::Failed;
    result.message = std::move(problem);
  } else if (!test.should_panic && context.failed()) {
    result.outcome = TestOutcome::Failed;
    result.message = context.failure_message();
  } else if (test.timeout_ms != 0 && result.exec_time.as_nanoseconds() > std::uint64_t{test.timeout_ms} * 1'000'000) {
    result.outcome = TestOutcome::TimeLimitExceeded;
    result.message = "test ran for " + std::to_string(result.exec_time.as_nanoseconds() / 1'000'000) +
                     " ms, past its time-out of " + std::to_string(test.timeout_ms) + " ms";
    context.add_failure(result.message + "\n");
  } else if (result.time_rating == TimeRating::Critical && options.thresholds->fail_on_excess) {
    // Critical is rated only when thresholds are set, so they can be dereferenced here. This
    // branch comes after the test's own time-out, which therefore names the cause when both are
    // exceeded.
    result.outcome = TestOutcome::TimeLimitExceeded;
    result.message = "test ran longer than the critical time of " +
                     std::to_string(thresholds_for(*options.thresholds, test.kind).critical_ms) + " ms";
  } else {
    result.outcome = result.bench ? TestOutcome::Measured : TestOutcome::Passed;
  }
  std::string output = context.finish();
  // Asked again because the test may have been ended early since the first check, while the result
  // was being judged or the output collected.
  if (context.ended_early()) return std::nullopt;
  result.properties = context.take_properties();
  if (result.failed() || options.keep_passing_output) result.output = std::move(output);
  return result;
}

}  // namespace

// Attempts made in earlier processes count towards the limit. With retries 2 and attempts_made 1,
// the loop starts with attempt 2; if that fails, 2 > 2 is false and attempt 3 runs, whose result
// is returned whatever it is.
std::optional<TestResult> run_test_in_place(const PlannedTest& planned, const TestRunOptions& options,
                                            TestContext::EndEarly end_early, pid_t run_process) {
  const TestEntry& test = *planned.entry;
  std::uint32_t attempts = options.attempts_made;
  std::string earlier = options.last_failure;  // why the last failed attempt failed
  for (;;) {
    // Stored before the attempt starts, so that an attempt which takes the process down is already
    // counted.
    if (options.attempt_counter != nullptr) options.attempt_counter->store(attempts + 1);
    std::optional<TestResult> result = run_attempt(planned, options, end_early, run_process);
    ++attempts;
    if (!result) return result;
    if (!result->failed() || attempts > test.retries) {
      result->attempts = attempts;
      if (result->flaky()) {
        result->message = "flaky: passed on attempt " + std::to_string(attempts) + " of " +
                          std::to_string(test.retries + 1) + "; " +
                          (earlier.empty() ? "an earlier one failed" : "the one before failed: " + earlier);
      }
      return result;
    }
    // Only the latest failure is kept, for the message of a flaky pass.
    earlier = std::move(result->message);
  }
}
