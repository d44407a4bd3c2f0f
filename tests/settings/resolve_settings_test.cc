/*
 * Passes argument lists and made-up environments straight to resolve_settings and compares the
 * whole result: settings, a command-line error or a request for help. Most tests are tables of
 * Case handed to expect_cases, with the small builders at the top producing the expected values.
 * In these tables unstable options take two things at once, the arguments added by with_unstable
 * and the variable in kBootstrap. The last two tests cover what a returned value cannot show:
 * which variables are read, in which order, and the fatal errors that malformed ones raise.
 */
#include "settings/resolve_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/fatal_message.h"
#include "support/map_environment.h"

namespace {

// Unstable options enabled.
const std::vector<std::string> kUnstable = {"-Z", "unstable-options"};
// Being set is what counts, not the value: an UnstableGate case sets the variable to 0 and gets
// the same effect. A value that is not valid UTF-8 leaves the gate shut, as if the variable were
// unset.
const MapEnvironment kBootstrap{{"UNSTABLE_BOOTSTRAP", ""}};

// The pair goes in front and the case's own arguments follow in their order; with_unstable({})
// gives the pair alone. Without kBootstrap beside it, the result is the error about the option
// `Z`.
std::vector<std::string> with_unstable(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kUnstable.begin(), kUnstable.end());
  return arguments;
}

// Starts from the defaults, so an expectation names only the fields that differ. As whole values
// are compared, a field that the resolver changes unexpectedly also fails the case.
RunSettings settings(const std::function<void(RunSettings&)>& change) {
  RunSettings result;
  change(result);
  return result;
}

SettingsResolution error(std::string message) { return CommandLineError{std::move(message)}; }

// `kind` is the word after the quoted name: nightly("json", "format") gives a message starting
// with The "json" format, and nightly("shuffle", "flag") one starting with The "shuffle" flag.
SettingsResolution nightly(std::string_view name, std::string_view kind) {
  return error("The \"" + std::string(name) + "\" " + std::string(kind) +
               " is only accepted on the nightly compiler with -Z unstable-options");
}

// The brackets keep the borders between arguments visible in a failure message, even for an empty
// argument or one with blanks: "--skip" and "a b" come out as <--skip><a b>.
std::string shown(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += "<" + argument + ">";
  return text;
}

// One row of a table. A variable that `environment` does not list is unset for that row.
struct Case {
  std::vector<std::string> arguments;  // after the program name
  MapEnvironment environment;
  SettingsResolution expected;
};

// Puts the program name in front of each row's arguments before resolving them. A mismatch does
// not end the loop, so one run shows all the rows that fail.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"runner"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const SettingsResolution resolved = resolve_settings(arguments, c.environment);
    // Null unless the resolver refused the arguments. The refusal text is added to the failure
    // message to show why a row that should have passed did not.
    const auto* rejected = std::get_if<CommandLineError>(&resolved);
    EXPECT_EQ(resolved, c.expected) << "arguments: " << shown(c.arguments)
                                    << (rejected ? " rejected: " + rejected->message : "");
  }
}

}  // namespace

TEST(ResolveSettingsTest, DefaultsAndPlainOptions) {
  expect_cases({
      {{}, {}, RunSettings{}},
      {{"--list", "--exact", "--show-output"}, {}, settings([](RunSettings& s) {
         s.list_only = true;
         s.exact_match = true;
         s.show_output = true;
       })},
      {{"foo", "--skip", "a", "bar", "--skip", "b"}, {}, settings([](RunSettings& s) {
         // Free arguments become name filters wherever they stand between the options, and each
         // --skip adds one more entry; both lists keep the command-line order.
         s.name_filters = {"foo", "bar"};
         s.skip_filters = {"a", "b"};
       })},
      {{"--logfile", "out.txt"}, {}, settings([](RunSettings& s) { s.log_file = "out.txt"; })},
      {{"--bench"}, {}, settings([](RunSettings& s) {
         // --bench alone turns the tests off. With --test beside it, as in the next row, both
         // kinds run, and --test alone equals the default.
         s.run_tests = false;
         s.run_benchmarks = true;
       })},
      {{"--bench", "--test"}, {}, settings([](RunSettings& s) { s.run_benchmarks = true; })},
      {{"--test"}, {}, RunSettings{}},
      {{"--include-ignored"}, {}, settings([](RunSettings& s) {
         s.ignored_mode = IgnoredMode::Include;
       })},
      {{"--ignored"}, {}, settings([](RunSettings& s) { s.ignored_mode = IgnoredMode::Only; })},
      {{"--include-ignored", "--ignored"},
       {},
       error("the options --include-ignored and --ignored are mutually exclusive")},
  });
}

// -q only stands in for a missing --format: with both given, as in -q --format pretty, the format
// named by --format wins. Values are matched by case, so JSON and ALWAYS are refused.
TEST(ResolveSettingsTest, FormatAndColor) {
  const auto format = [](ReportFormat f) {
    return settings([f](RunSettings& s) { s.report_format = f; });
  };
  const auto color = [](ColorMode m) {
    return settings([m](RunSettings& s) { s.color_mode = m; });
  };
  // json and junit are known names behind the unstable gate, and the variable without -Z does not
  // open it. An unknown name such as xml gets the list of valid names instead, whether the gate is
  // open or not.
  expect_cases({
      {{"-q"}, {}, format(ReportFormat::Terse)},
      {{"--quiet"}, {}, format(ReportFormat::Terse)},
      {{"-q", "--format", "pretty"}, {}, format(ReportFormat::Pretty)},
      {{"--format=terse"}, {}, format(ReportFormat::Terse)},
      {{"--format", "json"}, {}, nightly("json", "format")},
      {{"--format", "junit"}, kBootstrap, nightly("junit", "format")},
      {{"--format", "xml"},
       {},
       error("argument for --format must be pretty, terse, json or junit (was xml)")},
      {with_unstable({"--format", "xml"}), kBootstrap,
       error("argument for --format must be pretty, terse, json or junit (was xml)")},
      {with_unstable({"--format", "json"}), kBootstrap, format(ReportFormat::Json)},
      {with_unstable({"-q", "--format", "junit"}), kBootstrap, format(ReportFormat::Junit)},
      {{"--format=JSON"},
       {},
       error("argument for --format must be pretty, terse, json or junit (was JSON)")},
      {{"--color=auto"}, {}, color(ColorMode::Auto)},
      {{"--color", "always"}, {}, color(ColorMode::Always)},
      {{"--color=never"}, {}, color(ColorMode::Never)},
      {{"--color=ALWAYS"},
       {},
       error("argument for --color must be auto, always, or never (was ALWAYS)")},
      {{"--color="}, {}, error("argument for --color must be auto, always, or never (was )")},
  });
}

// A leading plus and leading zeros are accepted, so +4 is 4 and 000 is zero, which has its own
// message. The largest count is 18446744073709551615, the top of 64 unsigned bits; one more is
// refused as too large. The option takes the next argument as its value whatever it looks like, so
// --list after it is a bad number and not a second option.
TEST(ResolveSettingsTest, ThreadCountFollowsTheNumberRule) {
  const auto threads = [](std::uint64_t n) {
    return settings([n](RunSettings& s) { s.thread_count = n; });
  };
  // Ends inside an open parenthesis; each row appends the reason and the closing one.
  const std::string not_number = "argument for --test-threads must be a number > 0 (error: ";
  expect_cases({
      {{"--test-threads", "1"}, {}, threads(1)},
      {{"--test-threads=+4"}, {}, threads(4)},
      {{"--test-threads", "18446744073709551615"}, {}, threads(18446744073709551615u)},
      {{"--test-threads", "0"}, {}, error("argument for --test-threads must not be 0")},
      {{"--test-threads=000"}, {}, error("argument for --test-threads must not be 0")},
      {{"--test-threads=+0"}, {}, error("argument for --test-threads must not be 0")},
      {{"--test-threads", "-1"}, {}, error(not_number + "invalid digit found in string)")},
      {{"--test-threads", "--list"}, {}, error(not_number + "invalid digit found in string)")},
      {{"--test-threads="}, {}, error(not_number + "cannot parse integer from empty string)")},
      {{"--test-threads", "18446744073709551616"},
       {},
       error(not_number + "number too large to fit in target type)")},
  });
}

// The gate has two steps. -Z is refused unless the variable is set, whatever its value says, and
// only then must that value be unstable-options. Both steps come before the gated flags, so -Z foo
// --shuffle reports foo.
TEST(ResolveSettingsTest, UnstableGate) {
  // With several gated options the one reported follows a fixed order, not the command line:
  // --shuffle --fail-fast names fail-fast. The gate also comes before the values are parsed, so
  // the seed abc is not what gets reported in the row with --shuffle.
  expect_cases({
      {kUnstable, {}, error("the option `Z` is only accepted on the nightly compiler")},
      {kUnstable,
       {{"UNSTABLE_BOOTSTRAP", "\xff"}},
       error("the option `Z` is only accepted on the nightly compiler")},
      {{"-Z", "foo"}, {}, error("the option `Z` is only accepted on the nightly compiler")},
      {{"-Z", "foo"}, kBootstrap, error("Unrecognized option to `Z`")},
      {{"-Z", "foo", "--shuffle"}, kBootstrap, error("Unrecognized option to `Z`")},
      {kUnstable, {{"UNSTABLE_BOOTSTRAP", "0"}}, RunSettings{}},
      {{"--shuffle"}, kBootstrap, nightly("shuffle", "flag")},
      {{"--force-run-in-process"}, {}, nightly("force-run-in-process", "flag")},
      {{"--ensure-time"}, {}, nightly("ensure-time", "flag")},
      {{"--shuffle", "--fail-fast"}, {}, nightly("fail-fast", "flag")},
      {{"--report-time", "--exclude-should-panic"}, {}, nightly("exclude-should-panic", "flag")},
      {{"--shuffle-seed", "abc", "--shuffle"}, {}, nightly("shuffle", "flag")},
      {{"--shuffle-seed", "7"}, {}, nightly("shuffle-seed", "option")},
      {with_unstable({"--force-run-in-process", "--exclude-should-panic", "--fail-fast"}),
       kBootstrap, settings([](RunSettings& s) {
         // With both halves of the gate present, flags that were refused in the rows above simply
         // set their fields.
         s.force_in_process = true;
         s.exclude_panic_tests = true;
         s.fail_fast = true;
       })},
  });
}

// Shuffling and its seed are independent: a seed alone does not turn shuffling on. A seed on the
// command line replaces the variable completely, so 7 beside TEST_SHUFFLE_SEED=abc is accepted and
// the malformed text does no harm.
TEST(ResolveSettingsTest, ShuffleAndSeed) {
  const auto shuffled = [](bool shuffle, std::optional<std::uint64_t> seed) {
    return settings([=](RunSettings& s) {
      s.shuffle = shuffle;
      // No value means that no seed was given, which differs from seed 0.
      s.shuffle_seed = seed;
    });
  };
  expect_cases({
      {with_unstable({"--shuffle"}), kBootstrap, shuffled(true, std::nullopt)},
      {with_unstable({"--shuffle-seed", "0"}), kBootstrap, shuffled(false, 0)},
      {with_unstable({"--shuffle-seed", "abc"}), kBootstrap,
       error(
           "argument for --shuffle-seed must be a number (error: invalid digit found in string)")},
      {with_unstable({"--shuffle-seed="}), kBootstrap,
       error("argument for --shuffle-seed must be a number (error: cannot parse integer from empty "
             "string)")},
      {with_unstable({}),
       {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_SHUFFLE", "1"}},
       shuffled(true, std::nullopt)},
      {with_unstable({}),
       {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_SHUFFLE", "0"}},
       shuffled(false, std::nullopt)},
      {with_unstable({}),
       {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_SHUFFLE_SEED", "7"}},
       shuffled(false, 7)},
      {with_unstable({"--shuffle-seed", "7"}),
       {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_SHUFFLE_SEED", "abc"}},
       shuffled(false, 7)},
      // Without unstable options the variables are not looked at.
      {{}, {{"TEST_SHUFFLE", "1"}, {"TEST_SHUFFLE_SEED", "abc"}}, RunSettings{}},
  });
}

// The first member is true as soon as --ensure-time is given, with or without --report-time. With
// neither option there are no thresholds and the variables are left alone, so the malformed
// TEST_TIME_UNIT of 500 goes unnoticed.
TEST(ResolveSettingsTest, TimeThresholds) {
  const auto timed = [](bool fail, ThresholdPair unit) {
    return settings([=](RunSettings& s) {
      // Each pair is the warning time, then the critical time. Only the first pair varies in these
      // rows: 50 and 100 by default, or 5 and 10 from "+5,+10". The other two stay at 500 and
      // 1000.
      s.time_thresholds = TimeThresholds{fail, unit, {500, 1000}, {500, 1000}};
    });
  };
  expect_cases({
      {with_unstable({"--ensure-time"}), kBootstrap, timed(true, {50, 100})},
      {with_unstable({"--report-time"}), kBootstrap, timed(false, {50, 100})},
      {with_unstable({"--report-time", "--ensure-time"}), kBootstrap, timed(true, {50, 100})},
      {with_unstable({"--report-time"}),
       {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_TIME_UNIT", "+5,+10"}},
       timed(false, {5, 10})},
      {with_unstable({}), {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_TIME_UNIT", "500"}}, RunSettings{}},
      {{"--list"},
       {{"TEST_TIME_UNIT", "500"}, {"TEST_TIME_DOCTEST", "x"}},
       settings([](RunSettings& s) { s.list_only = true; })},
  });
}

// The variable is compared as text: exactly 0 keeps capturing on, while 00 and false turn it off.
// A value that is not valid UTF-8 counts as unset. The option wins over the variable, and its two
// spellings may be given together without counting as a repeated option.
TEST(ResolveSettingsTest, NoCapture) {
  const SettingsResolution captured = RunSettings{};
  const SettingsResolution uncaptured = settings([](RunSettings& s) { s.no_capture = true; });
  expect_cases({
      {{}, {{"TEST_NOCAPTURE", "0"}}, captured},
      {{}, {{"TEST_NOCAPTURE", ""}}, uncaptured},
      {{}, {{"TEST_NOCAPTURE", "1"}}, uncaptured},
      {{}, {{"TEST_NOCAPTURE", "00"}}, uncaptured},
      {{}, {{"TEST_NOCAPTURE", "false"}}, uncaptured},
      {{}, {{"TEST_NOCAPTURE", "\xff"}}, captured},
      {{"--nocapture"}, {{"TEST_NOCAPTURE", "0"}}, uncaptured},
      {{"--no-capture"}, {}, uncaptured},
      {{"--nocapture", "--no-capture"}, {}, uncaptured},
  });
}

// Errors found while parsing, such as an unknown or repeated option, win over help. Checks on
// values and on the unstable gate come later, so a bad color, --shuffle without the gate or -Z x
// does not prevent help.
TEST(ResolveSettingsTest, HelpComesAfterParsingAndBeforeChecks) {
  // Carries the program name that expect_cases puts in front of the arguments.
  const SettingsResolution help = HelpRequest{"runner"};
  expect_cases({
      {{"-h"}, {}, help},
      {{"--h"}, {}, help},
      {{"--help", "foo"}, {}, help},
      {{"-h", "--color=purple"}, {}, help},
      {{"-h", "--shuffle"}, {}, help},
      {{"-h", "-Z", "x"}, {}, help},
      {{"-h", "--bogus"}, {}, error("Unrecognized option: 'bogus'")},
      {{"-h", "-h"}, {}, error("Option 'help' given more than once")},
  });
}

// Each row breaks two rules, apart from the first, and so pins their order. A repeated option is
// found while parsing, before any check. The unstable gate and the seed come before the clash of
// --include-ignored and --ignored, and that clash before the thread count. The format is looked at
// after both the thread count and the color, wherever the options stand on the command line.
TEST(ResolveSettingsTest, FirstFailingCheckDecides) {
  expect_cases({
      {{"--logfile", "x", "--color=bad"},
       {},
       error("argument for --color must be auto, always, or never (was bad)")},
      {{"--color=bad", "--format=xml"},
       {},
       error("argument for --color must be auto, always, or never (was bad)")},
      {{"--format=xml", "--test-threads=0"},
       {},
       error("argument for --test-threads must not be 0")},
      {{"--test-threads=x", "--include-ignored", "--ignored"},
       {},
       error("the options --include-ignored and --ignored are mutually exclusive")},
      {{"--ignored", "--include-ignored", "--shuffle-seed", "1"},
       {},
       nightly("shuffle-seed", "option")},
      {with_unstable({"--include-ignored", "--ignored", "--shuffle-seed", "x"}), kBootstrap,
       error(
           "argument for --shuffle-seed must be a number (error: invalid digit found in string)")},
      {{"--color=bad", "--list", "--list"}, {}, error("Option 'list' given more than once")},
  });
}

// There is not even a program name here, so resolve_settings must not assume that a first element
// exists.
TEST(ResolveSettingsTest, EmptyArgumentVectorRunsWithDefaults) {
  EXPECT_EQ(resolve_settings({}, MapEnvironment{}), SettingsResolution(RunSettings{}));
}

// UNSTABLE_BOOTSTRAP is read only when -Z is given, and the time and shuffle variables only once
// the gate is open. A setting already made on the command line saves reading its variable, as the
// second row shows. Help and refused command lines end before the remaining reads.
TEST(ResolveSettingsTest, VariablesAreReadOnlyWhereNeededInFixedOrder) {
  // All the variables are set, so a name absent from a row's list was not asked for. TEST_THREADS
  // holds text that is no number and is in none of the lists: reading it is not the job of
  // resolve_settings.
  const MapEnvironment all{
      {"UNSTABLE_BOOTSTRAP", ""},   {"TEST_TIME_UNIT", "1,2"}, {"TEST_TIME_INTEGRATION", "3,4"},
      {"TEST_TIME_DOCTEST", "5,6"}, {"TEST_SHUFFLE", "1"},     {"TEST_SHUFFLE_SEED", "9"},
      {"TEST_NOCAPTURE", "1"},      {"TEST_THREADS", "x"}};
  // Unlike in Case, the arguments here include the program name.
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> reads;
  } cases[] = {
      {{"runner", "-Z", "unstable-options", "--report-time"},
       {"UNSTABLE_BOOTSTRAP", "TEST_TIME_UNIT", "TEST_TIME_INTEGRATION", "TEST_TIME_DOCTEST",
        "TEST_SHUFFLE", "TEST_SHUFFLE_SEED", "TEST_NOCAPTURE"}},
      {{"runner", "-Z", "unstable-options", "--shuffle", "--shuffle-seed", "1", "--nocapture"},
       {"UNSTABLE_BOOTSTRAP"}},
      {{"runner", "--report-time"}, {}},
      {{"runner"}, {"TEST_NOCAPTURE"}},
      {{"runner", "--list", "--test-threads", "3"}, {"TEST_NOCAPTURE"}},
      {{"runner", "-h", "-Z", "unstable-options"}, {}},
      {{"runner", "--bogus"}, {}},
      {{"runner", "-Z", "x"}, {"UNSTABLE_BOOTSTRAP"}},
  };
  for (const auto& c : cases) {
    // A new copy for each row, so that reads() holds the lookups of this row alone.
    MapEnvironment environment = all;
    (void)resolve_settings(c.arguments, environment);
    // Compares the sequence as well as the names, so swapping two reads in the resolver fails
    // here.
    EXPECT_EQ(environment.reads(), c.reads) << "arguments: " << shown(c.arguments);
  }
}

// A malformed variable raises a fatal error instead of returning a CommandLineError. In the last
// row the warning time 2000 exceeds the critical time 500, and this is raised although --color is
// bad too, because the time variables are read before the color is checked.
TEST(ResolveSettingsTest, MalformedVariablesAreFatalWhenRead) {
  const struct {
    std::vector<std::string> arguments;
    MapEnvironment environment;
    std::string message;
  } cases[] = {
      {with_unstable({}),
       {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_SHUFFLE_SEED", "abc"}},
       "TEST_SHUFFLE_SEED is `abc`, should be a number."},
      {with_unstable({"--shuffle"}),
       {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_SHUFFLE_SEED", ""}},
       "TEST_SHUFFLE_SEED is ``, should be a number."},
      {with_unstable({"--report-time"}),
       {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_TIME_UNIT", "500"}},
       "Duration variable TEST_TIME_UNIT expected to have 2 numbers separated by comma, but got "
       "500"},
      {with_unstable({"--ensure-time", "--color=bad"}),
       {{"UNSTABLE_BOOTSTRAP", ""}, {"TEST_TIME_INTEGRATION", "2000,500"}},
       "Test execution warn time should be less or equal to the critical time"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"runner"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // When nothing is raised, fatal_message returns "<no fatal error>", which matches none of the
    // expected messages.
    EXPECT_EQ(fatal_message([&] { (void)resolve_settings(arguments, c.environment); }), c.message);
  }
}
