/*
 * Checks how flags, the bootstrap marker, time thresholds and shuffle seeds are read from the
 * environment. Each test passes a MapEnvironment in place of the process environment. A value that
 * is not valid UTF-8 counts as unset, whereas a valid but malformed threshold or seed is fatal,
 * and fatal_message() hands back the text of that error for comparison. Two tests also use
 * reads(), the names looked up in order, to check what was read and when reading stopped.
 */
#include "settings/env_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/fatal_message.h"
#include "support/map_environment.h"

namespace {

// The byte 0xFF cannot occur in UTF-8. The "1" before it would turn a flag on by itself, so a
// false result shows that the whole value was rejected.
constexpr const char* kInvalidUtf8 = "1\xff";

}  // namespace

// The value is compared as text with "0", neither trimmed nor read as a number, so "00", " 0" and
// even "false" set the flag.
TEST(EnvSettingsTest, FlagIsSetUnlessExactlyZero) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, false}, {"0", false},    {"", true},   {"1", true},
      {"00", true},          {"false", true}, {" 0", true}, {kInvalidUtf8, false},
  };
  for (const auto& [value, expected] : cases) {
    // An unset variable needs an empty map; mapping it to "" would test a different case, which
    // sets the flag.
    const MapEnvironment environment =
        value ? MapEnvironment{{"TEST_NOCAPTURE", *value}} : MapEnvironment{};
    EXPECT_EQ(env_flag(environment, "TEST_NOCAPTURE"), expected)
        << "value: " << value.value_or("<unset>");
  }
}

// Only presence counts here: "0" is enough, although env_flag() would read it as off.
TEST(EnvSettingsTest, BootstrapCountsAnyValidValue) {
  EXPECT_FALSE(bootstrap_present(MapEnvironment{}));
  EXPECT_TRUE(bootstrap_present(MapEnvironment{{"UNSTABLE_BOOTSTRAP", ""}}));
  EXPECT_TRUE(bootstrap_present(MapEnvironment{{"UNSTABLE_BOOTSTRAP", "0"}}));
  EXPECT_FALSE(bootstrap_present(MapEnvironment{{"UNSTABLE_BOOTSTRAP", kInvalidUtf8}}));
}

// The pair is warn time, then critical time. Equal times are allowed, as are a leading plus and
// the largest 64-bit value.
TEST(EnvSettingsTest, ThresholdPairs) {
  const std::pair<std::string, ThresholdPair> cases[] = {
      {"500,2000", {500, 2000}},
      {"500,500", {500, 500}},
      {"+5,+10", {5, 10}},
      {"0,0", {0, 0}},
      {"0,18446744073709551615", {0, 18446744073709551615u}},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(env_threshold(MapEnvironment{{"TEST_TIME_UNIT", value}}, "TEST_TIME_UNIT"), expected)
        << "value: " << value;
  }
  EXPECT_EQ(env_threshold(MapEnvironment{}, "TEST_TIME_UNIT"), std::nullopt);
  EXPECT_EQ(env_threshold(MapEnvironment{{"TEST_TIME_UNIT", "\xff,1"}}, "TEST_TIME_UNIT"),
            std::nullopt);
}

// The value is split at the first comma only, so "5,10,15" gives "5" and the bad number "10,15".
// The left part is checked first, so "abc,x" complains about abc. Spaces are not trimmed. The
// order of the two times is compared once both are valid numbers.
TEST(EnvSettingsTest, MalformedThresholdsAreFatal) {
  const std::pair<std::string, std::string> cases[] = {
      {"500",
       "Duration variable TEST_TIME_DOCTEST expected to have 2 numbers separated by comma, "
       "but got 500"},
      {"",
       "Duration variable TEST_TIME_DOCTEST expected to have 2 numbers separated by comma, "
       "but got "},
      {"500,abc",
       "Duration value in variable TEST_TIME_DOCTEST is expected to be a number, but got abc"},
      {"abc,x",
       "Duration value in variable TEST_TIME_DOCTEST is expected to be a number, but got abc"},
      {" 5,10",
       "Duration value in variable TEST_TIME_DOCTEST is expected to be a number, but got  5"},
      {",5", "Duration value in variable TEST_TIME_DOCTEST is expected to be a number, but got "},
      {"5,", "Duration value in variable TEST_TIME_DOCTEST is expected to be a number, but got "},
      {"5,10,15",
       "Duration value in variable TEST_TIME_DOCTEST is expected to be a number, "
       "but got 10,15"},
      {"-1,5",
       "Duration value in variable TEST_TIME_DOCTEST is expected to be a number, but got -1"},
      {"2000,500", "Test execution warn time should be less or equal to the critical time"},
  };
  for (const auto& [value, expected] : cases) {
    const MapEnvironment environment{{"TEST_TIME_DOCTEST", value}};
    EXPECT_EQ(fatal_message([&] { env_threshold(environment, "TEST_TIME_DOCTEST"); }), expected)
        << "value: " << value;
  }
}

// Only the integration pair is set, so the unit and doctest pairs show the built-in defaults. The
// second argument comes back as fail_on_excess.
TEST(EnvSettingsTest, EachThresholdKindFallsBackOnItsOwn) {
  const MapEnvironment environment{{"TEST_TIME_INTEGRATION", "1,2"}};
  const TimeThresholds thresholds = env_time_thresholds(environment, true);
  EXPECT_TRUE(thresholds.fail_on_excess);
  EXPECT_EQ(thresholds.unit, (ThresholdPair{50, 100}));
  EXPECT_EQ(thresholds.integration, (ThresholdPair{1, 2}));
  EXPECT_EQ(thresholds.doctest, (ThresholdPair{500, 1000}));
  EXPECT_EQ(
      environment.reads(),
      (std::vector<std::string>{"TEST_TIME_UNIT", "TEST_TIME_INTEGRATION", "TEST_TIME_DOCTEST"}));
}

// The integration value is malformed too, but the unit variable is read first and its error ends
// the call, so reads() holds one name.
TEST(EnvSettingsTest, MalformedUnitThresholdStopsBeforeTheOthers) {
  const MapEnvironment environment{{"TEST_TIME_UNIT", "500"}, {"TEST_TIME_INTEGRATION", "x"}};
  EXPECT_EQ(fatal_message([&] { env_time_thresholds(environment, false); }),
            "Duration variable TEST_TIME_UNIT expected to have 2 numbers separated by comma, but "
            "got 500");
  EXPECT_EQ(environment.reads(), (std::vector<std::string>{"TEST_TIME_UNIT"}));
}

// "0" is a real seed, distinct from the nullopt of an unset variable. The last fatal case is one
// above the largest 64-bit value and must be rejected, not wrapped round to 0.
TEST(EnvSettingsTest, Seeds) {
  EXPECT_EQ(env_seed(MapEnvironment{}, "TEST_SHUFFLE_SEED"), std::nullopt);
  EXPECT_EQ(env_seed(MapEnvironment{{"TEST_SHUFFLE_SEED", "0"}}, "TEST_SHUFFLE_SEED"), 0u);
  EXPECT_EQ(
      env_seed(MapEnvironment{{"TEST_SHUFFLE_SEED", "+18446744073709551615"}}, "TEST_SHUFFLE_SEED"),
      18446744073709551615u);
  EXPECT_EQ(env_seed(MapEnvironment{{"TEST_SHUFFLE_SEED", kInvalidUtf8}}, "TEST_SHUFFLE_SEED"),
            std::nullopt);
  const std::pair<std::string, std::string> fatal_cases[] = {
      {"abc", "TEST_SHUFFLE_SEED is `abc`, should be a number."},
      {"", "TEST_SHUFFLE_SEED is ``, should be a number."},
      {"-1", "TEST_SHUFFLE_SEED is `-1`, should be a number."},
      {"18446744073709551616", "TEST_SHUFFLE_SEED is `18446744073709551616`, should be a number."},
  };
  for (const auto& [value, expected] : fatal_cases) {
    const MapEnvironment environment{{"TEST_SHUFFLE_SEED", value}};
    EXPECT_EQ(fatal_message([&] { env_seed(environment, "TEST_SHUFFLE_SEED"); }), expected);
  }
}
