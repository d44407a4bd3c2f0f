// How checks show the values they compare.

#define RUNNER_NO_SHORT_MACROS
#include <runner/check.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

enum class Colour { Red = 2 };
struct Opaque {
  int x;
};
struct Printable {
  int x;
};
std::ostream& operator<<(std::ostream& out, const Printable& p) { return out << "Printable(" << p.x << ")"; }

using runner::detail::describe;

}  // namespace

// `Decomposer{} <= a == b` is how checks split an expression; written out here as the
// macros write it.
#pragma GCC diagnostic ignored "-Wparentheses"

TEST(CheckValuesTest, EachKindOfValueIsShownReadably) {
  EXPECT_EQ(describe(true), "true");
  EXPECT_EQ(describe(42), "42");
  EXPECT_EQ(describe(-1.5), "-1.5");
  EXPECT_EQ(describe('x'), "'x'");
  EXPECT_EQ(describe('\n'), "'\\n'");
  EXPECT_EQ(describe(std::string("a\"b\n")), "\"a\\\"b\\n\"");
  EXPECT_EQ(describe(std::string_view("\xff")), "\"\\xFF\"");
  EXPECT_EQ(describe("literal"), "\"literal\"");
  const char* null_text = nullptr;
  EXPECT_EQ(describe(null_text), "nullptr");
  EXPECT_EQ(describe(nullptr), "nullptr");
  EXPECT_EQ(describe(Colour::Red), "2");
  EXPECT_EQ(describe(std::vector<int>{1, 2, 3}), "{ 1, 2, 3 }");
  EXPECT_EQ(describe(std::vector<std::string>{}), "{ }");
  EXPECT_EQ(describe(std::vector<std::vector<char>>{{'a'}, {}}), "{ { 'a' }, { } }");
  EXPECT_EQ(describe(std::vector<int>(40, 7)).substr(0, 9), "{ 7, 7, 7");
  EXPECT_TRUE(describe(std::vector<int>(40, 7)).ends_with("7, ... }"));
  EXPECT_EQ(describe(Printable{3}), "Printable(3)");
  EXPECT_EQ(describe(Opaque{3}), "{?}");
  EXPECT_EQ(describe(std::optional<int>(3)), "{?}");
}

// What a check would report, taken within the expression as the macros take it: the
// operands are references to temporaries that end with it.
template <typename Result>
std::pair<bool, std::string> checked(const Result& result) {
  return {result.passed(), result.values()};
}

TEST(CheckValuesTest, ComparisonsDecomposeAndCompareIntegersByValue) {
  using runner::detail::Decomposer;
  const unsigned big = 4294967295u;
  EXPECT_EQ(checked(Decomposer{} <= -1 == big), std::pair(false, std::string("-1 == 4294967295")));
  EXPECT_EQ(checked(Decomposer{} <= -1 < big), std::pair(true, std::string("-1 < 4294967295")));
  const std::string text = "abc";
  EXPECT_EQ(checked(Decomposer{} <= text != "abc"), std::pair(false, std::string("\"abc\" != \"abc\"")));
  EXPECT_EQ(checked(Decomposer{} <= 2.5 >= 2), std::pair(true, std::string("2.5 >= 2")));
  EXPECT_EQ(checked(Decomposer{} <= 0), std::pair(false, std::string("0")));
}
