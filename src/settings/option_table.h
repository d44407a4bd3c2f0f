#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum class OptionKind : std::uint8_t {
  Flag,    // no value, at most once
  Single,  // one value, at most once
  Multi,   // one value per occurrence, any number of times
};

// One option of the command line. `short_name` is empty or one character, `long_name`
// empty or at least two characters, so every one-character name is a short name.
struct Option {
  std::string_view short_name;
  std::string_view long_name;
  OptionKind kind = OptionKind::Flag;
  std::string_view hint;         // placeholder shown after the option in the help
  std::string_view description;  // lines after the first indented by 12 spaces

  // The name an entry is reported by: its long name if it has one.
  constexpr std::string_view canonical_name() const {
    return long_name.empty() ? short_name : long_name;
  }
};

// The options in help order, then the hidden `nocapture`, which parses but is never shown.
inline constexpr std::array<Option, 24> kOptionTable = {{
    {"", "include-ignored", OptionKind::Flag, "", "Run ignored and not ignored tests"},
    {"", "ignored", OptionKind::Flag, "", "Run only ignored tests"},
    {"", "force-run-in-process", OptionKind::Flag, "",
     "Forces tests to run in-process when panic=abort"},
    {"", "exclude-should-panic", OptionKind::Flag, "", "Excludes tests marked as should_panic"},
    {"", "test", OptionKind::Flag, "", "Run tests and not benchmarks"},
    {"", "bench", OptionKind::Flag, "", "Run benchmarks instead of tests"},
    {"", "list", OptionKind::Flag, "", "List all tests and benchmarks"},
    {"", "fail-fast", OptionKind::Flag, "", "Don't start new tests after the first failure"},
    {"h", "help", OptionKind::Flag, "", "Display this message"},
    {"", "logfile", OptionKind::Single, "PATH", "Write logs to the specified file (deprecated)"},
    {"", "no-capture", OptionKind::Flag, "",
     "don't capture stdout/stderr of each task, allow printing directly"},
    {"", "test-threads", OptionKind::Single, "n_threads",
     "Number of threads used for running tests in parallel"},
    {"", "skip", OptionKind::Multi, "FILTER",
     "Skip tests whose names contain FILTER (this flag can be used multiple times)"},
    {"q", "quiet", OptionKind::Flag, "",
     "Display one character per test instead of one line. Alias to --format=terse"},
    {"", "exact", OptionKind::Flag, "", "Exactly match filters rather than by substring"},
    {"", "color", OptionKind::Single, "auto|always|never",
     "Configure coloring of output:\n"
     "            auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
     "            always = always colorize output;\n"
     "            never  = never colorize output;"},
    {"", "format", OptionKind::Single, "pretty|terse|json|junit",
     "Configure formatting of output:\n"
     "            pretty = Print verbose output;\n"
     "            terse  = Display one character per test;\n"
     "            json   = Output a json document;\n"
     "            junit  = Output a JUnit document"},
    {"", "show-output", OptionKind::Flag, "", "Show captured stdout of successful tests"},
    {"Z", "", OptionKind::Single, "unstable-options",
     "Enable nightly-only flags:\n"
     "            unstable-options = Allow use of experimental features"},
    {"", "report-time", OptionKind::Flag, "",
     "Show execution time of each test.\n"
     "\n"
     "            Threshold values for colorized output can be configured via\n"
     "            `TEST_TIME_UNIT`, `TEST_TIME_INTEGRATION` and\n"
     "            `TEST_TIME_DOCTEST` environment variables.\n"
     "\n"
     "            Expected format of environment variable is "
     "`VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
     "            Durations must be specified in milliseconds, e.g. `500,2000` means that "
     "the warn time\n"
     "            is 0.5 seconds, and the critical time is 2 seconds.\n"
     "\n"
     "            Not available for --format=terse"},
    {"", "ensure-time", OptionKind::Flag, "",
     "Treat excess of the test execution time limit as error.\n"
     "\n"
     "            Threshold values for this option can be configured via\n"
     "            `TEST_TIME_UNIT`, `TEST_TIME_INTEGRATION` and\n"
     "            `TEST_TIME_DOCTEST` environment variables.\n"
     "\n"
     "            Expected format of environment variable is "
     "`VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
     "\n"
     "            `CRITICAL_TIME` here means the limit that should not be exceeded by test."},
    {"", "shuffle", OptionKind::Flag, "", "Run tests in random order"},
    {"", "shuffle-seed", OptionKind::Single, "SEED",
     "Run tests in random order; seed the random number generator with SEED"},
    {"", "nocapture", OptionKind::Flag, "", "Deprecated, use `--no-capture`"},
}};

// How many entries, from the start of the table, the help text lists.
inline constexpr std::size_t kShownOptionCount = 23;

// The entry answering to `name`: canonical names first, then the short names of entries
// that also have a long name. Exact and case-sensitive; no abbreviations.
constexpr std::optional<std::size_t> find_option(std::string_view name) {
  for (std::size_t i = 0; i < kOptionTable.size(); ++i) {
    if (kOptionTable[i].canonical_name() == name) return i;
  }
  for (std::size_t i = 0; i < kOptionTable.size(); ++i) {
    const Option& option = kOptionTable[i];
    if (!option.short_name.empty() && !option.long_name.empty() && option.short_name == name) return i;
  }
  return std::nullopt;
}

namespace option_table_detail {

constexpr bool well_formed(const Option& option) {
  if (option.short_name.size() > 1) return false;
  if (option.long_name.size() == 1) return false;
  if (option.short_name.empty() && option.long_name.empty()) return false;
  return (option.kind == OptionKind::Flag) == option.hint.empty();
}

constexpr bool table_well_formed() {
  for (std::size_t i = 0; i < kOptionTable.size(); ++i) {
    if (!well_formed(kOptionTable[i])) return false;
    // Every name must lead back to its own entry.
    if (find_option(kOptionTable[i].canonical_name()) != i) return false;
    if (!kOptionTable[i].short_name.empty() && find_option(kOptionTable[i].short_name) != i) {
      return false;
    }
  }
  return true;
}

static_assert(table_well_formed(), "option table names must be unique and well formed");

}  // namespace option_table_detail
