/*
 * Sorts finished tests into the counters and output lists of the summary. The result is taken by
 * value so that its output can be moved into a list.
 */
#include "report/run_summary.h"

void RunSummary::record(TestResult result) {
  TestOutput kept{result.test, {}};
  switch (result.outcome) {
    case TestOutcome::Passed:
      ++passed;
      if (show_output) {
        kept.output = std::move(result.output);
        successes.push_back(std::move(kept));
      }
      break;
    case TestOutcome::Failed:
      ++failed;
      kept.output = std::move(result.output);
      failures.push_back(std::move(kept));
      break;
    case TestOutcome::TimeLimitExceeded:
      // Counts as a failure but is listed apart: two plain failures and one overrun give failed 3,
      // failures 2, time_failures 1.
      ++failed;
      kept.output = std::move(result.output);
      time_failures.push_back(std::move(kept));
      break;
    case TestOutcome::Ignored:
      ++ignored;
      break;
    case TestOutcome::Measured:
      ++measured;
      break;
  }
}
