#include "exec/run_test.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "common/fatal.h"
#include "common/type_name.h"
#include "exec/bencher_access.h"
#include "exec/shared_fixtures.h"
#include "exec/subcase_paths.h"
#include "exec/test_context.h"

namespace {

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
std::optional<BenchFigure> run_guarded(const TestEntry& test, TestContext& context) {
  SubcasePaths paths;
  bool ready = true;
  bool returned = true;
  do {
    paths.begin_pass();
    returned = guarded(context, paths, [&] {
      ready = false;
      acquire_global_fixtures();
      ready = true;
      if (test.test_body != nullptr) test.test_body();
    });
  } while (ready && paths.more(!returned));
  std::optional<BenchFigure> figure;
  if (ready && test.bench_body != nullptr) {
    guarded(context, paths,
            [&] { figure = run_bench_body(test, test.benchmark ? BenchMode::Measure : BenchMode::Once); });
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
  if (type == nullptr) return "<unknown>";
  return demangled_type_name(type->name());
}

bool ignored_without_running(const TestEntry& test, const TestRunOptions& options) {
  return test.ignored || (!options.run_tests && !test.benchmark);
}

TestResult run_test_in_place(const TestEntry& test, const TestRunOptions& options) {
  return *run_test_in_place(test, options, nullptr);
}

std::optional<TestResult> run_test_in_place(const TestEntry& test, const TestRunOptions& options,
                                            TestContext::EndEarly end_early) {
  TestResult result;
  result.test = &test;
  if (ignored_without_running(test, options)) {
    result.outcome = TestOutcome::Ignored;
    result.message = test.ignore_reason;
    return result;
  }
  const auto shared = std::make_shared<TestContext>(test, options.capture);
  TestContext& context = *shared;
  if (end_early) context.set_end_early(std::move(end_early));
  const std::uint64_t start = monotonic_nanoseconds();
  {
    const CurrentTest current(context);
    const char* thread = thread_name();
    set_thread_name(test.name.data());
    result.bench = run_guarded(test, context);
    set_thread_name(thread);
  }
  if (context.ended_early()) return std::nullopt;
  result.exec_time = elapsed_since(start);
  result.time_rating = rate(options, test, result.exec_time);

  std::string problem;  // why a should_panic test fails
  if (test.should_panic) {
    if (!context.failed()) {
      problem = "test did not fail, but it is marked should_panic";
    } else if (!test.expected_panic.empty() && !context.expected_panic_seen()) {
      problem = "test failed, but no failure message contains the expected text \"" +
                std::string(test.expected_panic) + "\"";
    }
  }
  if (!problem.empty()) {
    context.add_failure(problem + "\n");
    result.outcome = TestOutcome::Failed;
    result.message = std::move(problem);
  } else if (!test.should_panic && context.failed()) {
    result.outcome = TestOutcome::Failed;
    result.message = context.failure_message();
  } else if (result.time_rating == TimeRating::Critical && options.thresholds->fail_on_excess) {
    result.outcome = TestOutcome::TimeLimitExceeded;
    result.message = "test ran longer than the critical time of " +
                     std::to_string(thresholds_for(*options.thresholds, test.kind).critical_ms) + " ms";
  } else {
    result.outcome = result.bench ? TestOutcome::Measured : TestOutcome::Passed;
  }
  std::string output = context.finish();
  if (context.ended_early()) return std::nullopt;
  if (result.failed() || options.keep_passing_output) result.output = std::move(output);
  return result;
}
