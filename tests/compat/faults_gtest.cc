// A GoogleTest suite with the cases a compatibility layer gets wrong most easily; built
// against GoogleTest and against the layer, each test must get the same verdict.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counts the runs of the suite-wide set-up within this process.
int suite_set_ups = 0;

// A fatal assertion is a return statement, so it leaves only this function, which has to return
// void, and the store below is skipped.
void fails_fatally_in_helper(int* reached) {
  ASSERT_EQ(1, 2) << "in the helper";
  *reached = 1;
}

// Both checks here hold, yet the test fails, because the helper's failure is recorded against the
// running test.
TEST(Helpers, FatalFailureReturnsOnlyFromTheHelper) {
  int reached = 0;
  fails_fatally_in_helper(&reached);
  EXPECT_EQ(reached, 0);
  EXPECT_TRUE(HasFatalFailure());
}

TEST(Helpers, BodyGoesOnAfterTheHelperButFails) {
  int reached = 0;
  fails_fatally_in_helper(&reached);
  // Callers must ask for themselves whether a helper failed fatally; this return leaves the
  // helper's failure as the only one.
  if (HasFatalFailure()) return;
  FAIL() << "not reached";
}

// A skip during set-up keeps the body from running, so the verdict is skipped, not failed.
class SkippedInSetUp : public testing::Test {
 protected:
  void SetUp() override { GTEST_SKIP() << "not today"; }
};

TEST_F(SkippedInSetUp, BodyDoesNotRun) { FAIL() << "the body ran after a skip in SetUp"; }

class CountedSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() { ++suite_set_ups; }
};

// Both tests see 1, whether they share a process or each runs in its own.
TEST_F(CountedSuite, SetUpOnce) { EXPECT_EQ(suite_set_ups, 1); }
TEST_F(CountedSuite, StillOnce) { EXPECT_EQ(suite_set_ups, 1); }

TEST(Checks, Comparisons) {
  EXPECT_EQ(2, 1 + 1);
  EXPECT_NE(1, 2);
  EXPECT_LT(1, 2);
  EXPECT_LE(2, 2);
  EXPECT_GT(3, 2);
  EXPECT_GE(3, 3);
  EXPECT_STREQ("a", std::string("a").c_str());
  EXPECT_STRNE("a", "b");
  EXPECT_STRCASEEQ("Abc", "aBC");
  EXPECT_STRCASENE("abc", "abd");
  EXPECT_FLOAT_EQ(1.0f, 1.0f + 1e-7f);
  // The sum is not exactly 0.3 in binary, but lies within the four representable steps this check
  // allows.
  EXPECT_DOUBLE_EQ(0.1 + 0.2, 0.3);
  EXPECT_NEAR(1.0, 1.05, 0.1);
  EXPECT_THROW(throw std::runtime_error("x"), std::runtime_error);
  EXPECT_ANY_THROW(throw 1);
  EXPECT_NO_THROW(std::vector<int>(3));
  EXPECT_PRED2([](int a, int b) { return a < b; }, 1, 2);
  EXPECT_PRED_FORMAT2(testing::DoubleLE, 1.0, 1.0);
  SUCCEED() << "fine";
}

TEST(Checks, NullStringsCompareEqual) {
  const char* none = nullptr;
  EXPECT_STREQ(none, nullptr);
}

// This and the three tests after it each fail on their single check.
TEST(Checks, FloatNotEqual) { EXPECT_DOUBLE_EQ(1.0, 1.0001); }
TEST(Checks, NearFails) { EXPECT_NEAR(1.0, 2.0, 0.5); }
TEST(Checks, WrongException) { EXPECT_THROW(throw 1, std::runtime_error); }
TEST(Checks, PredicateFails) { EXPECT_PRED1([](int v) { return v > 5; }, 3); }
// The failure is not fatal, so the body continues, and the later success does not cancel it.
TEST(Checks, AddFailureGoesOn) {
  ADD_FAILURE() << "recorded";
  SUCCEED();
}
// The framework catches the exception and records a failure, so later tests still run.
TEST(Checks, ExceptionInBody) { throw std::runtime_error("escaped"); }

TEST(Checks, ScopedTraceAndMessage) {
  SCOPED_TRACE("outer");
  EXPECT_EQ(1, 1) << "no failure";
}

// Death statements run in a child process, so the abort does not end the test program.
TEST(Death, DiesAsExpected) { EXPECT_DEATH(std::abort(), ""); }
// Passes only if the exit code is 3 and the child's standard error matches the pattern.
TEST(Death, ExitsWithCode) {
  EXPECT_EXIT(
      {
        std::fputs("leaving now\n", stderr);
        std::exit(3);
      },
      testing::ExitedWithCode(3), "leaving");
}
TEST(Death, KilledBySignal) { EXPECT_EXIT(std::raise(SIGTERM), testing::KilledBySignal(SIGTERM), ""); }
TEST(Death, StatementThatDoesNotDie) { EXPECT_DEATH((void)0, ""); }
// The child dies, but its message does not match, which is enough to fail.
TEST(Death, WrongMessage) { EXPECT_DEATH({ std::fputs("other\n", stderr); std::abort(); }, "expected text"); }

TEST(Disabled, DISABLED_NeverRuns) { FAIL(); }

// No values are ever supplied, which GoogleTest by default reports as a failure of its own.
class NeverInstantiated : public testing::TestWithParam<int> {};
TEST_P(NeverInstantiated, Runs) { EXPECT_GE(GetParam(), 0); }

class Params : public testing::TestWithParam<int> {};
TEST_P(Params, Even) { EXPECT_EQ(GetParam() % 2, 0); }
// The value 3 fails, since 3 % 2 is 1.
INSTANTIATE_TEST_SUITE_P(Some, Params, testing::Values(0, 2, 3));
// The range excludes its end, giving 0, 2 and 4, named v0, v2 and v4.
INSTANTIATE_TEST_SUITE_P(Ranged, Params, testing::Range(0, 6, 2),
                         [](const testing::TestParamInfo<int>& info) { return "v" + std::to_string(info.param); });

class Pairs : public testing::TestWithParam<std::tuple<bool, int>> {};
// Of the four combinations only (false, 2) fails: the flag is false and 2 < 2 does not hold.
TEST_P(Pairs, Combined) { EXPECT_TRUE(std::get<0>(GetParam()) || std::get<1>(GetParam()) < 2); }
INSTANTIATE_TEST_SUITE_P(All, Pairs, testing::Combine(testing::Bool(), testing::ValuesIn(std::vector<int>{1, 2})));

template <class T>
class Typed : public testing::Test {};
using Numbers = testing::Types<int, double>;
TYPED_TEST_SUITE(Typed, Numbers);
TYPED_TEST(Typed, ZeroIsFalse) { EXPECT_FALSE(TypeParam{}); }
// Integer division gives 0 for int, while double gives 0.5 and fails.
TYPED_TEST(Typed, HalfIsZeroOnlyForIntegers) { EXPECT_EQ(TypeParam(1) / 2, 0); }

template <class T>
class Patterned : public testing::Test {};
TYPED_TEST_SUITE_P(Patterned);
TYPED_TEST_P(Patterned, DefaultIsZero) { EXPECT_EQ(TypeParam{}, TypeParam(0)); }
// Passes for char, whose size is 1, and fails for an eight-byte long long.
TYPED_TEST_P(Patterned, Small) { EXPECT_LT(sizeof(TypeParam), 8u); }
REGISTER_TYPED_TEST_SUITE_P(Patterned, DefaultIsZero, Small);
using Sizes = testing::Types<char, long long>;
INSTANTIATE_TYPED_TEST_SUITE_P(Sized, Patterned, Sizes);

}  // namespace
