// One body over a table of values, or over a list of types: each case is a test of its
// own. Some cases fail on purpose.

#include <runner/parameterised.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kSizes[] = {0, 1, 1000};

const runner::Case<std::string> kWords[] = {
    {"empty", ""},
    {"one word", "alpha"},
    {"two::words", "alpha beta"},
    {"\"quoted\"", "\"a\""},
    {"bytes \xff\xfe", "\xff"},
};

constexpr runner::Case<double> kHalves[] = {{"one", 1.0}, {"three", 3.0}};

}  // namespace

TEST_P("cases::sizes_are_small", kSizes) { CHECK(param < 100); }

TEST_P("cases::words_have_no_tabs", kWords) { CHECK(param.find('\t') == std::string::npos); }

TEST_P("cases::halves_are_exact", kHalves, ignore("rounding")) { CHECK(param / 2 * 2 == param); }

TEST_T("cases::zero_is_falsy", int, std::uint8_t, double) { CHECK(!TypeParam{}); }

TEST_T("cases::holds_a_byte", char, bool) { CHECK(sizeof(TypeParam) == 1); }
