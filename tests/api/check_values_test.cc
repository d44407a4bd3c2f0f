// How checks show the values they compare.

#define RUNNER_NO_SHORT_MACROS
#include <runner/check.h>

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

#include "api/failure_of.h"

namespace {

// Has no stream operator, so its underlying number is what can be shown.
enum class Colour { Red = 2 };
// Has neither a stream operator nor a Show specialisation, which leaves describe() only its "{?}"
// placeholder.
struct Opaque {
  int x;
};
// Shown through its stream operator alone.
struct Printable {
  int x;
};
std::ostream& operator<<(std::ostream& out, const Printable& p) { return out << "Printable(" << p.x << ")"; }

// Has no stream operator; its text comes from the Show specialisation below.
struct Money {
  long cents;
};
// A template, so that a partial Show specialisation is exercised as well as a full one.
template <typename T>
struct Box {
  T inside;
};
// Shown its own way although it streams.
struct Streams {};
// Show takes precedence, so no test calls this operator; the attribute keeps the compiler from
// warning about an unused function.
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Streams&) { return out << "streamed"; }

// Bit-fields cannot bind to a non-const reference, so a check has to accept them by value or by
// const reference.
struct Flags {
  unsigned mode : 3;
  bool on : 1;
};
enum class Level { Low = 1, High = 7 };
// A check that copied its operands would not compile with this type, because the copy constructor
// is deleted.
struct MoveOnly {
  int id;
  explicit MoveOnly(int i) : id(i) {}
  MoveOnly(MoveOnly&&) = default;
  MoveOnly(const MoveOnly&) = delete;
  bool operator==(const MoveOnly& other) const { return id == other.id; }
};
std::ostream& operator<<(std::ostream& out, const MoveOnly& m) { return out << "MoveOnly#" << m.id; }

// Only its address is used, as an example of a function pointer.
int twice(int x) { return 2 * x; }

// regex_match needs the whole text to match, so a bare address pattern also proves that no " ->
// value" part follows.
bool matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

using runner::describe;

}  // namespace

// Declared at global scope, away from the types, as a user may for a library's type.
template <>
struct runner::Show<Money> {
  static std::string text(const Money& m) { return std::to_string(m.cents / 100) + "." + std::to_string(m.cents % 100) + " EUR"; }
};
template <typename T>
struct runner::Show<Box<T>> {
  // Goes back through describe(), so the contents keep their own Show specialisation or standard
  // form.
  static std::string text(const Box<T>& box) { return "Box[" + runner::describe(box.inside) + "]"; }
};
template <>
struct runner::Show<Streams> {
  static std::string text(const Streams&) { return "shown"; }
};

// `Decomposer{} <= a == b` is how checks split an expression; written out here as the
// macros write it.
#pragma GCC diagnostic ignored "-Wparentheses"

TEST(CheckValuesTest, EachKindOfValueIsShownReadably) {
  EXPECT_EQ(describe(true), "true");
  EXPECT_EQ(describe(42), "42");
  EXPECT_EQ(describe(-1.5), "-1.5");
  // Characters appear in single quotes and strings in double quotes, with control characters and
  // embedded double quotes escaped.
  EXPECT_EQ(describe('x'), "'x'");
  EXPECT_EQ(describe('\n'), "'\\n'");
  EXPECT_EQ(describe(std::string("a\"b\n")), "\"a\\\"b\\n\"");
  // FF cannot occur in UTF-8, so it appears as a hex escape instead of a raw byte.
  EXPECT_EQ(describe(std::string_view("\xff")), "\"\\xFF\"");
  EXPECT_EQ(describe("literal"), "\"literal\"");
  // A typed null character pointer must be caught before it is read as text.
  const char* null_text = nullptr;
  EXPECT_EQ(describe(null_text), "nullptr");
  EXPECT_EQ(describe(nullptr), "nullptr");
  EXPECT_EQ(describe(Colour::Red), "2");
  EXPECT_EQ(describe(std::vector<int>{1, 2, 3}), "{ 1, 2, 3 }");
  EXPECT_EQ(describe(std::vector<std::string>{}), "{ }");
  // Nested ranges use the same rules at each level, including the empty form "{ }".
  EXPECT_EQ(describe(std::vector<std::vector<char>>{{'a'}, {}}), "{ { 'a' }, { } }");
  // A long range is cut short with "...". Only the beginning and the end are checked, so the
  // number of elements shown may change without breaking this test.
  EXPECT_EQ(describe(std::vector<int>(40, 7)).substr(0, 9), "{ 7, 7, 7");
  EXPECT_TRUE(describe(std::vector<int>(40, 7)).ends_with("7, ... }"));
  EXPECT_EQ(describe(Printable{3}), "Printable(3)");
  EXPECT_EQ(describe(Opaque{3}), "{?}");
}

// What a check would report, taken within the expression as the macros take it: the
// operands are references to temporaries that end with it.
template <typename Result>
std::pair<bool, std::string> checked(const Result& result) {
  // The text is copied into a string here, so the returned pair holds no reference to the
  // operands.
  runner::detail::Text values;
  result.values(values);
  return {result.passed(), std::string(values.data(), values.size())};
}

TEST(CheckValuesTest, ComparisonsDecomposeAndCompareIntegersByValue) {
  using runner::detail::Decomposer;
  // This is the value -1 becomes when converted to a 32-bit unsigned int. The built-in == would
  // therefore call the two equal, and the built-in < would find -1 not smaller.
  const unsigned big = 4294967295u;
  EXPECT_EQ(checked(Decomposer{} <= -1 == big), std::pair(false, std::string("-1 == 4294967295")));
  EXPECT_EQ(checked(Decomposer{} <= -1 < big), std::pair(true, std::string("-1 < 4294967295")));
  const std::string text = "abc";
  // The literal is compared by its characters with the string, not by address.
  EXPECT_EQ(checked(Decomposer{} <= text != "abc"), std::pair(false, std::string("\"abc\" != \"abc\"")));
  EXPECT_EQ(checked(Decomposer{} <= 2.5 >= 2), std::pair(true, std::string("2.5 >= 2")));
  // A single operand without a comparison is judged by its truth value, and only that operand is
  // shown.
  EXPECT_EQ(checked(Decomposer{} <= 0), std::pair(false, std::string("0")));
  // Every mix of signedness and width, characters included, by value.
  const unsigned char byte = 200;
  const signed char minus_one = -1;
  const long long most_negative = std::numeric_limits<long long>::min();
  const unsigned long long most = std::numeric_limits<unsigned long long>::max();
  // An unsigned char is shown as a number and a plain char as a character, though the comparison
  // uses the numeric values of both: 200 against 97.
  EXPECT_EQ(checked(Decomposer{} <= byte == 'a'), std::pair(false, std::string("200 == 'a'")));
  EXPECT_TRUE(checked(Decomposer{} <= static_cast<unsigned char>('a') == 'a').first);
  EXPECT_TRUE(checked(Decomposer{} <= byte > minus_one).first);
  EXPECT_TRUE(checked(Decomposer{} <= minus_one < byte).first);
  EXPECT_TRUE(checked(Decomposer{} <= most_negative < most).first);
  EXPECT_TRUE(checked(Decomposer{} <= most >= most_negative).first);
  // The built-in != would convert -1 to the largest unsigned value and find both sides equal.
  EXPECT_TRUE(checked(Decomposer{} <= most != -1).first);
  EXPECT_TRUE(checked(Decomposer{} <= 0u <= 0).first);
  EXPECT_FALSE(checked(Decomposer{} <= 0u > 0).first);
  // By value -1 is below 0; the built-in >= would convert it to a large unsigned number and pass.
  EXPECT_FALSE(checked(Decomposer{} <= -1 >= 0u).first);
}

TEST(CheckValuesTest, StandardTypesAreShownAsTheirContents) {
  using namespace std::chrono_literals;
  // Each pair holds the produced text and the expected text. Wrappers such as optional and variant
  // show just their contents, and the elements of containers follow the same rules as top-level
  // values. Durations with a standard unit use its suffix; other periods are written as a ratio of
  // seconds, so ticks of 1/50 s appear as [1/50]s. The unordered map has one element because its
  // iteration order is unspecified.
  const std::pair<std::string, std::string> cases[] = {
      {describe(std::optional<int>(3)), "3"},
      {describe(std::optional<std::string>()), "nullopt"},
      {describe(std::nullopt), "nullopt"},
      {describe(std::pair<int, std::string>(1, "one")), "(1, \"one\")"},
      {describe(std::tuple<int, char, bool>(1, 'c', true)), "(1, 'c', true)"},
      {describe(std::tuple<>()), "()"},
      {describe(std::variant<int, std::string>("x")), "\"x\""},
      {describe(std::variant<std::monostate, int>()), "monostate"},
      {describe(std::map<std::string, int>{{"a", 1}, {"b", 2}}), "{ \"a\": 1, \"b\": 2 }"},
      {describe(std::unordered_map<int, bool>{{4, false}}), "{ 4: false }"},
      {describe(std::multimap<int, char>{{1, 'x'}, {1, 'y'}}), "{ 1: 'x', 1: 'y' }"},
      {describe(15ms), "15ms"},
      {describe(std::chrono::duration<double>(2.5)), "2.5s"},
      {describe(std::chrono::minutes(90)), "90min"},
      {describe(3us), "3\u00b5s"},
      {describe(std::chrono::duration<int, std::ratio<1, 50>>(3)), "3[1/50]s"},
      {describe(std::chrono::duration<int, std::ratio<2>>(3)), "3[2]s"},
      {describe(std::unique_ptr<int>()), "nullptr"},
      {describe(std::shared_ptr<int>()), "nullptr"},
      {describe(std::string_view("a\tb")), "\"a\\tb\""},
      {describe(std::vector<std::optional<int>>{1, std::nullopt}), "{ 1, nullopt }"},
      {describe(std::map<std::string, std::vector<int>>{{"k", {1, 2}}}), "{ \"k\": { 1, 2 } }"},
      {describe(std::vector<std::pair<int, Level>>{{1, Level::High}}), "{ (1, 7) }"},
      {describe(std::optional<std::tuple<int, std::optional<double>>>({0, 0.5})), "(0, 0.5)"},
      // Numbers read back as the same value.
      {describe(0.1 + 0.2), "0.30000000000000004"},
      {describe(0.1f), "0.1"},
      {describe(1e100), "1e+100"},
      {describe(-std::numeric_limits<double>::infinity()), "-inf"},
      {describe(std::numeric_limits<double>::quiet_NaN()), "nan"},
      // A character buffer without a NUL shows its whole extent, and no further.
      {describe((const char(&)[3])"abc"), "\"abc\""},
      {describe(std::vector<unsigned char>{0, 255}), "{ 0, 255 }"},
      {describe(U'\u00e9'), "233"},
      {describe(std::u16string(u"ab")), "{ 97, 98 }"},
  };
  // EXPECT_EQ does not stop the test, so one run reports every pair that differs.
  for (const auto& [shown, expected] : cases) EXPECT_EQ(shown, expected);
}

TEST(CheckValuesTest, PointersShowNullOrAnAddressAndWhatTheyOwn) {
  const int x = 42;
  const int* none = nullptr;
  EXPECT_EQ(describe(none), "nullptr");
  // Addresses differ between runs, so only their form is checked.
  EXPECT_TRUE(matches(describe(&x), "0x[0-9a-f]+")) << describe(&x);
  // A function pointer does not convert to a void pointer implicitly, and streaming it would
  // select the bool overload, so it needs handling of its own.
  EXPECT_TRUE(matches(describe(&twice), "0x[0-9a-f]+")) << describe(&twice);
  int (*no_function)(int) = nullptr;
  EXPECT_EQ(describe(no_function), "nullptr");
  // Smart pointers that own a single object show the address and then the object, which is
  // described by the usual rules.
  EXPECT_TRUE(matches(describe(std::make_unique<int>(42)), "0x[0-9a-f]+ -> 42"));
  EXPECT_TRUE(matches(describe(std::make_shared<std::string>("s")), "0x[0-9a-f]+ -> \"s\""));
  // The pointer does not know how many elements the array has, so only the address can be shown.
  EXPECT_TRUE(matches(describe(std::make_unique<int[]>(3)), "0x[0-9a-f]+"));
  // The pointee type is void, so there is nothing to describe behind the address even though an
  // int is stored.
  EXPECT_TRUE(matches(describe(std::shared_ptr<void>(std::make_shared<int>(1))), "0x[0-9a-f]+"));
}

TEST(CheckValuesTest, AShowSpecialisationWinsOverEveryOtherWay) {
  // 1234 cents split into 1234 / 100 = 12 and 1234 % 100 = 34.
  EXPECT_EQ(describe(Money{1234}), "12.34 EUR");
  EXPECT_EQ(describe(Box<Money>{{500}}), "Box[5.0 EUR]");
  // The inner braces make an empty optional, which keeps its standard form inside the box.
  EXPECT_EQ(describe(Box<std::optional<int>>{{}}), "Box[nullopt]");
  // This type has both a stream operator and a Show specialisation, so the result tells which one
  // wins.
  EXPECT_EQ(describe(Streams{}), "shown");
  EXPECT_EQ(describe(std::vector<Money>{{1}, {2}}), "{ 0.1 EUR, 0.2 EUR }");
}

TEST(CheckValuesTest, ChecksTakeOperandsOfEveryKind) {
  // `body` is a plain function pointer, so the lambdas must not capture anything. An empty
  // `failure` means the check has to pass.
  struct Case {
    void (*body)();
    const char* failure;
  };
  // These are static so that lambdas without captures can use them. A volatile int, bit-fields, a
  // scoped enum and a null pointer variable each restrict how a check may bind or read its
  // operand.
  static volatile int v = 3;
  // 5 fits in the three bits of `mode`, whose largest value is 7.
  static Flags flags{5, true};
  static Level level = Level::Low;
  static int* null = nullptr;
  const Case cases[] = {
      {[] { RUNNER_CHECK(v == 4); }, "CHECK(v == 4) failed\n  values: 3 == 4"},
      {[] { RUNNER_CHECK(4 != v + 1); }, "CHECK(4 != v + 1) failed\n  values: 4 != 4"},
      {[] { RUNNER_CHECK(4 > v); }, ""},
      {[] { RUNNER_CHECK(flags.mode == 4); }, "CHECK(flags.mode == 4) failed\n  values: 5 == 4"},
      {[] { RUNNER_CHECK(false == flags.on); }, "CHECK(false == flags.on) failed\n  values: false == true"},
      {[] { RUNNER_CHECK(level == Level::High); }, "CHECK(level == Level::High) failed\n  values: 1 == 7"},
      {[] { RUNNER_CHECK(MoveOnly(1) == MoveOnly(2)); },
       "CHECK(MoveOnly(1) == MoveOnly(2)) failed\n  values: MoveOnly#1 == MoveOnly#2"},
      {[] { RUNNER_CHECK(std::make_unique<int>(1)); }, ""},
      {[] { RUNNER_CHECK(std::unique_ptr<int>() != nullptr); },
       "CHECK(std::unique_ptr<int>() != nullptr) failed\n  values: nullptr != nullptr"},
      {[] { RUNNER_CHECK(null != nullptr); }, "CHECK(null != nullptr) failed\n  values: nullptr != nullptr"},
      {[] { RUNNER_CHECK(nullptr != null); }, "CHECK(nullptr != null) failed\n  values: nullptr != nullptr"},
      {[] { RUNNER_CHECK(nullptr == null); }, ""},
      {[] { RUNNER_CHECK(std::optional<int>(12) == std::nullopt); },
       "CHECK(std::optional<int>(12) == std::nullopt) failed\n  values: 12 == nullopt"},
      {[] {
         // Two separate arrays with equal contents: comparing them as pointers would find them
         // different, so this passes only if the elements are compared.
         const int a[] = {1, 2, 3};
         const int b[] = {1, 2, 3};
         RUNNER_CHECK(a == b);
       },
       ""},
      {[] {
         // Element types may differ; int 3 against long 4 in the last place makes the arrays
         // unequal.
         const int a[] = {1, 2, 3};
         const long b[] = {1, 2, 4};
         RUNNER_CHECK(a == b);
       },
       "CHECK(a == b) failed\n  values: { 1, 2, 3 } == { 1, 2, 4 }"},
      {[] {
         // The lengths differ although the first two elements agree. The != check passes, so the
         // expected failure comes from the == check after it.
         const int a[] = {1, 2};
         const int b[] = {1, 2, 3};
         RUNNER_CHECK(a != b);
         RUNNER_CHECK(a == b);
       },
       "CHECK(a == b) failed\n  values: { 1, 2 } == { 1, 2, 3 }"},
      {[] {
         // Rows are arrays themselves, so the comparison has to go down to the individual numbers;
         // comparing row addresses would let != pass.
         const int grid[2][2] = {{1, 2}, {3, 4}};
         const int same[2][2] = {{1, 2}, {3, 4}};
         RUNNER_CHECK(grid != same);
       },
       "CHECK(grid != same) failed\n  values: { { 1, 2 }, { 3, 4 } } != { { 1, 2 }, { 3, 4 } }"},
      {[] {
         // The buffer has 8 characters and the literal 4, so the first check passes only if both
         // are compared as text up to the NUL, not as arrays of different lengths.
         char buffer[8] = "abc";
         RUNNER_CHECK(buffer == "abc");
         RUNNER_CHECK(buffer == "abd");
       },
       "CHECK(buffer == \"abd\") failed\n  values: \"abc\" == \"abd\""},
  };
  // Runs each body on its own and compares its complete failure text, including the line of
  // values.
  for (const Case& c : cases) EXPECT_EQ(failure_of(c.body), c.failure);
}
