#include "exec/bench_statistics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

// A body whose iterations take `nanoseconds` each on a clock the test controls.
struct FakeBody {
  double nanoseconds;
  std::uint64_t calls = 0;
  std::uint64_t iterations = 0;

  static std::uint64_t loop(void* context, std::uint64_t count) {
    auto& body = *static_cast<FakeBody*>(context);
    ++body.calls;
    body.iterations += count;
    return static_cast<std::uint64_t>(body.nanoseconds * static_cast<double>(count));
  }
};

// A budget small enough that the real clock of the test machine plays no part.
BenchBudget budget() {
  BenchBudget small;
  small.sample_nanoseconds = 1'000'000;
  small.total_nanoseconds = 60'000'000'000;
  small.samples = 20;
  return small;
}

}  // namespace

TEST(BenchStatisticsTest, SteadyBodyGivesItsTimeAndNoSpread) {
  FakeBody body{12.5};
  const BenchFigure figure = measure_loop(&FakeBody::loop, &body, budget());
  EXPECT_DOUBLE_EQ(figure.median, 12.5);
  EXPECT_DOUBLE_EQ(figure.spread, 0);
  // Samples ran enough iterations to take a millisecond each.
  EXPECT_GE(figure.iterations, 20u * 1'000'000 / 13);
  EXPECT_EQ(figure.iterations + (figure.iterations / 20) * 2 - 1, body.iterations);
}

TEST(BenchStatisticsTest, OutliersDoNotMoveTheFigure) {
  const BenchFigure figure = summarise_samples({10, 11, 10, 12, 11, 10, 11, 950, 10, 12});
  EXPECT_DOUBLE_EQ(figure.median, 11);
  EXPECT_DOUBLE_EQ(figure.spread, 1);
  EXPECT_DOUBLE_EQ(summarise_samples({}).median, 0);
}

TEST(BenchStatisticsTest, ABodySlowerThanTheBudgetIsTimedOnce) {
  FakeBody body{5e9};
  BenchBudget tight = budget();
  tight.total_nanoseconds = 3'000'000'000;
  const BenchFigure figure = measure_loop(&FakeBody::loop, &body, tight);
  EXPECT_EQ(body.calls, 1u);
  EXPECT_EQ(figure.iterations, 1u);
  EXPECT_DOUBLE_EQ(figure.median, 5e9);
}

TEST(BenchStatisticsTest, AClockThatDoesNotAdvanceGivesZeroNotNonsense) {
  FakeBody body{0};
  const BenchFigure figure = measure_loop(&FakeBody::loop, &body, budget());
  EXPECT_EQ(figure.median, 0);
  EXPECT_EQ(figure.spread, 0);
  EXPECT_FALSE(std::isnan(figure.median));
  // Iterations stop growing at the cap instead of doubling forever.
  EXPECT_LE(body.calls, 33u + 20u);
}

TEST(BenchStatisticsTest, SetUpOutsideTheTimingCountsAgainstTheBudget) {
  // Each iteration takes a microsecond of real time but is timed as one nanosecond, as
  // when set-up outside the timing dwarfs the body.
  struct SlowSetUp {
    std::uint64_t iterations = 0;
    static std::uint64_t loop(void* context, std::uint64_t count) {
      static_cast<SlowSetUp*>(context)->iterations += count;
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(count);
      while (std::chrono::steady_clock::now() < until) {
      }
      return count;
    }
  } body;
  BenchBudget small = budget();
  small.total_nanoseconds = 20'000'000;
  const BenchFigure figure = measure_loop(&SlowSetUp::loop, &body, small);
  // A millisecond of timed work per sample would take a million iterations, a second
  // of real time; the 20 ms budget stops the search long before.
  EXPECT_LT(body.iterations, 500'000u);
  EXPECT_GE(figure.iterations, 1u);
  EXPECT_DOUBLE_EQ(figure.median, 1);
}
