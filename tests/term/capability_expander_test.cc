/*
 * Feeds capability strings and integer parameters to expand_capability() and compares the outcome,
 * either the output text or an error message, with what is expected. The tests are mostly tables
 * of Case rows handed to check(), which names the capability when a row differs. A few tests call
 * the function directly, where the point is state between two calls or a result too long to spell
 * out. The last one uses random strings and accepts output or a message from a fixed list.
 */
#include "term/capability_expander.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

using Expansion = Result<std::string, std::string>;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

Expansion ok(std::string text) { return text; }
// Output and error are both strings, so the explicit std::unexpected is what puts the text on the
// error side; a bare string would count as success.
Expansion error(std::string message) { return std::unexpected<std::string>(std::move(message)); }

struct Case {
  std::string capability;
  std::vector<std::int32_t> params;
  Expansion expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    EXPECT_EQ(expand_capability(c.capability, c.params), c.expected) << "capability: " << c.capability;
  }
}

}  // namespace

TEST(CapabilityExpanderTest, CopiesBytesAndPadding) {
  check({
      {"", {}, ok("")},
      {"plain \x1b[m", {}, ok("plain \x1b[m")},
      {std::string("nul\0byte", 8), {}, ok(std::string("nul\0byte", 8))},
      {"\x1b[H$<50/*>", {}, ok("\x1b[H$<50/*>")},
      {"%%", {}, ok("%")},
      {"a%%%%b", {}, ok("a%%b")},
      {"\x1b[3%p1%dm", {2}, ok("\x1b[32m")},
      {"\x1b[38;5;%p1%dm", {196}, ok("\x1b[38;5;196m")},
  });
}

// A code cut off by the end of the text is no error: the expansion stops there and keeps what was
// already written, here "ab".
TEST(CapabilityExpanderTest, TextEndingInsideACodeEndsTheExpansion) {
  check({
      {"ab%", {}, ok("ab")},
      {"ab%p", {}, ok("ab")},
      {"ab%P", {}, ok("ab")},
      {"ab%g", {}, ok("ab")},
      {"ab%'", {}, ok("ab")},
      {"ab%'x", {}, ok("ab")},
      {"ab%{12", {}, ok("ab")},
      {"ab%:", {}, ok("ab")},
      {"ab%:-", {}, ok("ab")},
      {"ab%5", {}, ok("ab")},
      {"ab%.3", {}, ok("ab")},
  });
}

TEST(CapabilityExpanderTest, ParametersAndVariables) {
  // Parameters not passed read as 0, and a tenth is out of reach. Upper and lower case name
  // different variables: storing 7 in Z and printing Z, then z, gives "70". %i adds one to the
  // first two parameters only, adds again when repeated, and wraps from kMax to kMin.
  check({
      {"%p1%d%p2%d%p3%d%p4%d%p5%d%p6%d%p7%d%p8%d%p9%d", {1, 2, 3, 4, 5, 6, 7, 8, 9}, ok("123456789")},
      {"%p9%d", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, ok("9")},
      {"%p5%d", {1}, ok("0")},
      {"%p0", {}, error("bad param number")},
      {"%pa", {}, error("bad param number")},
      {"%p1%PA%p2%Pa%gA%d,%ga%d", {1, 2}, ok("1,2")},
      {"%p1%PZ%gZ%d%gz%d", {7}, ok("70")},
      {"%gA%d%gq%d", {}, ok("00")},
      {"%P1", {}, error("bad variable name in %P")},
      {"%P[", {}, error("bad variable name in %P")},
      {"%PA", {}, error("stack is empty")},
      {"%g@", {}, error("bad variable name in %g")},
      {"%i%p1%d;%p2%d;%p3%d", {1, 2, 3}, ok("2;3;3")},
      {"%i%i%p1%d", {0}, ok("2")},
      {"%i%p1%d", {kMax}, ok("-2147483648")},
  });
}

TEST(CapabilityExpanderTest, VariablesStartAtZeroInEveryExpansion) {
  const std::int32_t params[] = {5};
  // The first call stores 5 in both A and a; the second must still read 0 from each, so no
  // variable outlives its call.
  ASSERT_EQ(expand_capability("%p1%PA%p1%Pa", params), ok(""));
  EXPECT_EQ(expand_capability("%gA%d%ga%d", {}), ok("00"));
}

TEST(CapabilityExpanderTest, Constants) {
  // A character constant is an unsigned byte, so \xFF gives 255, and the quote itself may be the
  // character. Integer constants are limited by value, not by digit count: thirteen digits with
  // leading zeros are fine, while 2147483648, one past kMax, is refused. A sign is not accepted.
  check({
      {"%'A'%d", {}, ok("65")},
      {"%'\xFF'%d", {}, ok("255")},
      {"%'''%d", {}, ok("39")},
      {"%'AB'", {}, error("malformed character constant")},
      {"%{42}%d", {}, ok("42")},
      {"%{}%d", {}, ok("0")},
      {"%{0000000000007}%d", {}, ok("7")},
      {"%{2147483647}%d", {}, ok("2147483647")},
      {"%{2147483648}%d", {}, error("int constant too large")},
      {"%{99999999999999999999999}", {}, error("int constant too large")},
      {"%{-1}", {}, error("bad int constant")},
      {"%{1 }", {}, error("bad int constant")},
  });
}

TEST(CapabilityExpanderTest, CharacterOutput) {
  // Only the low eight bits are written: 321 is 256 + 65, hence "A". The value 0 becomes \x80, but
  // that substitution looks at the whole number, so 256 still comes out as a NUL byte.
  check({
      {"%p1%c", {65}, ok("A")},
      {"%p1%c", {321}, ok("A")},
      {"%p1%c", {-1}, ok("\xFF")},
      {"%p1%c", {0}, ok("\x80")},
      {"%p1%c", {256}, ok(std::string(1, '\0'))},
      {"%c", {}, error("stack is empty")},
  });
}

TEST(CapabilityExpanderTest, Arithmetic) {
  // The value pushed last is the right operand: 2 then 3 under %- gives -1. Division truncates
  // toward zero and the remainder takes the sign of the dividend. Results wrap to 32 bits: 65536 *
  // 65536 is 2^32 and leaves 0, and kMin / -1 yields kMin again instead of trapping.
  check({
      {"%p1%p2%+%d", {2, 3}, ok("5")},
      {"%p1%p2%-%d", {2, 3}, ok("-1")},
      {"%p1%p2%*%d", {-4, 3}, ok("-12")},
      {"%p1%p2%/%d", {7, 2}, ok("3")},
      {"%p1%p2%/%d", {-7, 2}, ok("-3")},
      {"%p1%p2%m%d", {-7, 2}, ok("-1")},
      {"%p1%p2%m%d", {7, -2}, ok("1")},
      {"%p1%{1}%+%d", {kMax}, ok("-2147483648")},
      {"%p1%{1}%-%d", {kMin}, ok("2147483647")},
      {"%p1%p1%*%d", {65536}, ok("0")},
      {"%p1%p1%*%d", {kMin}, ok("0")},
      {"%p1%p2%/%d", {kMin, -1}, ok("-2147483648")},
      {"%p1%p2%m%d", {kMin, -1}, ok("0")},
      {"%p1%p2%/%d", {5, -1}, ok("-5")},
      {"%{1}%{0}%/%d", {}, error("division by zero")},
      {"%{1}%{0}%m%d", {}, error("division by zero")},
      {"%{12}%{10}%&%d", {}, ok("8")},
      {"%{12}%{10}%|%d", {}, ok("14")},
      {"%{12}%{10}%^%d", {}, ok("6")},
      {"%{0}%~%d", {}, ok("-1")},
      {"%p1%~%d", {kMax}, ok("-2147483648")},
      {"%{1}%+", {}, error("stack is empty")},
      {"%~", {}, error("stack is empty")},
  });
}

TEST(CapabilityExpanderTest, ComparisonsAndLogic) {
  // For %A, %O and %! a value is true only when greater than zero. So -1 and 1 give 0, -5 or 0
  // gives 0, and the negation of -3 is 1.
  check({
      {"%p1%p2%=%d", {2, 2}, ok("1")},
      {"%p1%p2%=%d", {2, 3}, ok("0")},
      {"%p1%p2%<%d", {-1, 0}, ok("1")},
      {"%p1%p2%<%d", {0, -1}, ok("0")},
      {"%p1%p2%>%d", {kMax, kMin}, ok("1")},
      {"%p1%p2%A%d", {1, 2}, ok("1")},
      {"%p1%p2%A%d", {1, 0}, ok("0")},
      {"%p1%p2%A%d", {-1, 1}, ok("0")},
      {"%p1%p2%O%d", {0, 3}, ok("1")},
      {"%p1%p2%O%d", {-5, 0}, ok("0")},
      {"%p1%!%d", {0}, ok("1")},
      {"%p1%!%d", {-3}, ok("1")},
      {"%p1%!%d", {3}, ok("0")},
      {"%!", {}, error("stack is empty")},
      {"%{1}%<", {}, error("stack is empty")},
  });
}

TEST(CapabilityExpanderTest, Conditionals) {
  // An else-if chain: each %e is followed by a further test. With 2 the first test fails, skipping
  // lands after the first %e, the second test passes, "two" is written and the next %e skips past
  // %; to the "!".
  const std::string chain = "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;!";
  // Skipping has to count nested %? and %; pairs: with a first parameter of 0 it must pass over
  // the inner %e and %; and stop at the outer %e, giving "C.".
  const std::string nested = "%?%p1%t%?%p2%tA%eB%;X%eC%;.";
  // %t takes any non-zero value as true, so -1 selects "yes" here although the logical operators
  // treat it as false. Codes in a skipped branch are not checked, so %z or %p0 there raises no
  // error.
  check({
      {"%?%p1%tyes%eno%;", {1}, ok("yes")},
      {"%?%p1%tyes%eno%;", {0}, ok("no")},
      {"%?%p1%tyes%;", {-1}, ok("yes")},
      {chain, {1}, ok("one!")},
      {chain, {2}, ok("two!")},
      {chain, {3}, ok("other!")},
      {nested, {1, 1}, ok("AX.")},
      {nested, {1, 0}, ok("BX.")},
      {nested, {0, 1}, ok("C.")},
      {"%?%p1%t%?%p2%tA%;%eB%;.", {0, 0}, ok("B.")},
      // While skipping only the byte after each "%" counts, so "%%" goes as a pair.
      {"%?%p1%t%%;X%;Y", {0}, ok("Y")},
      {"%?%p1%t%%;X%;Y", {1}, ok("%;XY")},
      {"%?%p1%t%z%p0%{x%;ok", {0}, ok("ok")},
      {"%?%p1%tA", {0}, ok("")},
      {"%?%p1%tA%e", {1}, ok("A")},
      {"%eskipped to the end", {}, ok("")},
      {"%?%;x", {}, ok("x")},
      {"%t", {}, error("stack is empty")},
  });
}

TEST(CapabilityExpanderTest, PlainConversions) {
  // Octal and hexadecimal show the value as unsigned 32 bits, so -1 prints as 37777777777 or
  // FFFFFFFF. %s and %l fail on a number, but an empty stack is reported first.
  check({
      {"%p1%d", {kMin}, ok("-2147483648")},
      {"%p1%o", {8}, ok("10")},
      {"%p1%o", {-1}, ok("37777777777")},
      {"%p1%x", {255}, ok("ff")},
      {"%p1%X", {-1}, ok("FFFFFFFF")},
      {"%d", {}, error("stack is empty")},
      {"%s", {}, error("stack is empty")},
      {"%p1%s", {}, error("non-number on stack with %s")},
      {"%l", {}, error("stack is empty")},
      {"%p1%l", {}, error("a non-str was used with %l")},
  });
}

TEST(CapabilityExpanderTest, FormattedConversions) {
  // The colon lets - and + be read as flags instead of arithmetic. A leading 0 belongs to the
  // width, so %02d pads with a space. With the + flag the sign uses up one digit of the precision:
  // %:+.3d turns 5 into "+05", while plain %.3d turns -5 into "-005". Flags must precede width and
  // precision.
  check({
      {"%02d", {}, error("stack is empty")},
      {"%p1%02d", {5}, ok(" 5")},
      {"%p1%5d|", {42}, ok("   42|")},
      {"%p1%:-5d|", {42}, ok("42   |")},
      {"%p1%.3d", {5}, ok("005")},
      {"%p1%.3d", {-5}, ok("-005")},
      {"%p1%.d", {0}, ok("0")},
      {"%p1%:+d", {5}, ok("+5")},
      {"%p1%:+d", {0}, ok("+0")},
      {"%p1%:+.3d", {5}, ok("+05")},
      {"%p1%:+.3d", {-5}, ok("-05")},
      {"%p1%:+6.3d", {5}, ok("   +05")},
      {"%p1%: d", {5}, ok(" 5")},
      {"%p1% .3d", {5}, ok(" 005")},
      {"%p1% d", {-5}, ok("-5")},
      {"%p1%:+ d", {5}, ok("+5")},
      {"%p1%:- +6d|", {5}, ok("+5    |")},
      {"%p1%#o", {8}, ok("010")},
      {"%p1%#.4o", {8}, ok("0010")},
      {"%p1%#o", {0}, ok("00")},
      {"%p1%.4o", {8}, ok("0010")},
      {"%p1%#x", {255}, ok("0xff")},
      {"%p1%#X", {255}, ok("0XFF")},
      {"%p1%#x", {0}, ok("0")},
      {"%p1%#.4x", {255}, ok("0x00ff")},
      {"%p1%:-#8x|", {255}, ok("0xff    |")},
      {"%p1%8X|", {-2}, ok("FFFFFFFE|")},
      {"%p1%:#-x", {16}, ok("0x10")},
      {"%p1%:5+d", {5}, error("invalid format specifier")},
      {"%p1%.3-d", {5}, error("invalid format specifier")},
      {"%p1%5.3.2d", {5}, error("invalid format specifier")},
      {"%p1%::d", {5}, error("invalid format specifier")},
      {"%p1%5q", {5}, error("invalid format specifier")},
      {"%p1%:5s", {5}, error("non-number on stack with %s")},
      {"%:5d", {}, error("stack is empty")},
  });
}

TEST(CapabilityExpanderTest, WidthAndPrecisionLimits) {
  // The largest 64-bit number can still be read and is then refused as too large; one more
  // overflows while its digits are being read. That happens before the stack is looked at, so the
  // row without parameters reports the width too.
  const std::string max_u64 = "18446744073709551615";
  const std::string past_u64 = "18446744073709551616";
  check({
      {"%p1%" + past_u64 + "d", {1}, error("format width overflow")},
      {"%p1%." + past_u64 + "d", {1}, error("format precision overflow")},
      {"%" + past_u64 + "d", {}, error("format width overflow")},
      {"%p1%" + max_u64 + "d", {1}, error("format width too large")},
      {"%p1%65536d", {1}, error("format width too large")},
      {"%p1%.65536d", {1}, error("format precision too large")},
      {"%p1%65535.65535d", {1}, ok(std::string(65534, '0') + "1")},
  });
  const std::int32_t params[] = {1};
  // Left-justified, the single digit comes first and spaces fill up to 65535, the largest width
  // allowed.
  const Expansion widest = expand_capability("%p1%:-65535d", params);
  ASSERT_TRUE(widest);
  EXPECT_EQ(widest->size(), 65535u);
  EXPECT_EQ(widest->front(), '1');
}

TEST(CapabilityExpanderTest, UnrecognizedCodes) {
  // The offending byte is reported as a character of that code, so \xE9 appears as the two UTF-8
  // bytes C3 A9. Output written before the error is dropped. The length 28 is the 27 characters of
  // the message plus the NUL it ends with.
  check({
      {"\x1b[3%z", {2}, error("unrecognized format option z")},
      {"%S", {}, error("unrecognized format option S")},
      {"%\xE9", {}, error("unrecognized format option \xC3\xA9")},
      {"%\x01", {}, error("unrecognized format option \x01")},
      {std::string("%\0", 2), {}, error(std::string("unrecognized format option \0", 28))},
  });
}

// Random capability strings made of the codes' own bytes: every outcome is output or
// one of the known messages, and nothing crashes or hangs (the sanitizer build checks).
TEST(CapabilityExpanderTest, RandomStringsGiveOutputOrAKnownError) {
  // The message for an unrecognized code ends in the code itself, so it is matched by its prefix
  // in the loop and is not listed here.
  const std::set<std::string> known = {
      "stack is empty", "bad param number", "bad variable name in %P", "bad variable name in %g",
      "malformed character constant", "bad int constant", "int constant too large",
      "a non-str was used with %l", "non-number on stack with %s", "invalid format specifier",
      "format width overflow", "format precision overflow", "format width too large",
      "format precision too large", "division by zero"};
  // The repeated % makes codes frequent; with a single one, strings would be mostly plain text.
  const std::string alphabet = "%%%%%%pPg'{}0123456789:+-#. dxXosclAOim&|^=<>!~?te;aZ$<*/";
  // With a fixed seed, every run tries the same strings, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 50000; ++round) {
    std::string capability;
    const std::size_t length = random() % 24;
    for (std::size_t i = 0; i < length; ++i) capability += alphabet[random() % alphabet.size()];
    // Two random values, then the edge cases kMin, -1 and 0 as parameters three to five.
    const std::int32_t params[] = {static_cast<std::int32_t>(random()), static_cast<std::int32_t>(random()),
                                   kMin, -1, 0};
    const Expansion result = expand_capability(capability, params);
    if (result) continue;
    if (result.error().starts_with("unrecognized format option ")) continue;
    EXPECT_TRUE(known.contains(result.error())) << result.error() << " from " << capability;
  }
}
