// Any argument vector with any environment must resolve to settings, help, one of the
// known command-line messages, or a fatal error with one of the known environment
// messages; the variables are read in their fixed order, and the same input always
// gives the same outcome.
//
// Input: items separated by 0 bytes. The first byte's bits say which of the variables
// below are set; their values are the next items, in that order; the remaining items
// are the arguments after the program name.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/fatal.h"
#include "common/utf8.h"
#include "settings/arg_parser.h"
#include "settings/env_settings.h"
#include "support/map_environment.h"
#include "settings/option_table.h"
#include "settings/resolve_settings.h"
#include "settings/unsigned_number.h"
#include "fuzz_check.h"

namespace {

// In the order they may be read.
constexpr std::array<const char*, 8> kVariables = {
    kUnstableBootstrapVariable, kTimeUnitVariable,    kTimeIntegrationVariable, kTimeDoctestVariable,
    kShuffleVariable,           kShuffleSeedVariable, kNoCaptureVariable,       kThreadsVariable,
};
// Must stay the position of kThreadsVariable in kVariables. The functions below also use bare
// indexes (0, 1 to 3, and 5), so reordering the array means changing them too.
constexpr std::size_t kThreadsIndex = 7;

// One decoded fuzz input. The arguments start with the program name, so the list is never empty
// and what the fuzzer supplied begins at index 1.
struct Input {
  std::array<std::optional<std::string>, kVariables.size()> variables;
  std::vector<std::string> arguments{"runner"};

  // A variable as the settings see it: one that is not UTF-8 counts as unset.
  std::optional<std::string_view> text(std::size_t index) const {
    // The view returned below points into this Input, so it must not outlive it.
    if (!variables[index] || !is_valid_utf8(*variables[index])) return std::nullopt;
    return *variables[index];
  }

  // The value the argument vector gives the option, as the option parser splits it.
  std::optional<std::string> value_of(OptionName option) const {
    // Arguments that do not parse give nothing, just as an absent option does.
    const auto parsed = parse_arguments(std::span(arguments).subspan(1));
    return parsed ? option_value(*parsed, option) : std::nullopt;
  }
};

// Needs at least one byte, which the entry point ensures. For example, a first byte of 2 followed
// by "1,2", a 0 byte and "--help" sets the variable at index 1 to "1,2" and leaves "--help" as the
// only argument after the program name.
Input split(std::string_view data) {
  Input input;
  const auto mask = static_cast<std::uint8_t>(data.front());
  data.remove_prefix(1);
  std::vector<std::string> items;
  while (true) {
    const std::size_t end = data.find('\0');
    // With no 0 byte left, the rest of the data is the last item. So there is at least one item
    // even when only the mask byte was given, and it is then empty.
    items.emplace_back(data.substr(0, end));
    if (end == std::string_view::npos) break;
    data.remove_prefix(end + 1);
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < kVariables.size(); ++i) {
    // Set bits take items from the lowest bit up: a mask of 5 gives the first item to index 0 and
    // the second to index 2. A variable whose bit is set after the items run out stays unset.
    if ((mask >> i & 1) != 0 && next < items.size()) input.variables[i] = items[next++];
  }
  input.arguments.insert(input.arguments.end(), items.begin() + static_cast<std::ptrdiff_t>(next), items.end());
  return input;
}

// The text between `prefix` and `suffix` when `message` is made of them, else nothing.
std::optional<std::string_view> between(std::string_view message, std::string_view prefix,
                                        std::string_view suffix) {
  // The size test keeps prefix and suffix from sharing characters. "Option ' given more than once"
  // starts with "Option '" and ends with "' given more than once", but both use the same quote and
  // there is no name between them.
  if (message.size() < prefix.size() + suffix.size() || !message.starts_with(prefix) ||
      !message.ends_with(suffix)) {
    return std::nullopt;
  }
  return message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
}

// Looks for a substring, since a name or value may be only part of an argument, as in
// "--color=red". The program name is skipped because the user's input did not supply it.
bool typed_in_arguments(std::string_view text, const Input& input) {
  return std::any_of(input.arguments.begin() + 1, input.arguments.end(),
                     [&](const std::string& argument) { return argument.find(text) != std::string::npos; });
}

bool canonical_name(std::string_view name) {
  return std::any_of(kOptionTable.begin(), kOptionTable.end(),
                     [&](const Option& option) { return name == option.canonical_name(); });
}

// The unsigned number rule read straight off its description: an optional "+", then
// digits, scanned from the left; the first problem met gives the reason.
std::expected<std::uint64_t, std::string_view> reference_number(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  // Only one "+" is dropped, and "+" alone has a different reason from the empty string, hence the
  // second test for emptiness.
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::unexpected("invalid digit found in string");
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::unexpected("invalid digit found in string");
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the value cannot wrap. At 1844674407370955161 a next digit of
    // 5 still fits and gives UINT64_MAX, while 6 is refused. Because the scan stops here, twenty
    // nines followed by "x" are too large, not an invalid digit.
    if (value > (UINT64_MAX - digit) / 10) return std::unexpected("number too large to fit in target type");
    value = value * 10 + digit;
  }
  return value;
}

// The reference's reason for `text`, or "" when it is a number.
std::string_view reference_reason(std::string_view text) {
  const auto number = reference_number(text);
  return number ? "" : number.error();
}

bool known_command_line_message(std::string_view message, const Input& input) {
  constexpr std::string_view kExact[] = {
      "the option `Z` is only accepted on the nightly compiler",
      "Unrecognized option to `Z`",
      "The \"force-run-in-process\" flag is only accepted on the nightly compiler with -Z unstable-options",
      "The \"exclude-should-panic\" flag is only accepted on the nightly compiler with -Z unstable-options",
      "The \"fail-fast\" flag is only accepted on the nightly compiler with -Z unstable-options",
      "The \"report-time\" flag is only accepted on the nightly compiler with -Z unstable-options",
      "The \"ensure-time\" flag is only accepted on the nightly compiler with -Z unstable-options",
      "The \"shuffle\" flag is only accepted on the nightly compiler with -Z unstable-options",
      "The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z unstable-options",
      "the options --include-ignored and --ignored are mutually exclusive",
      "The \"json\" format is only accepted on the nightly compiler with -Z unstable-options",
      "The \"junit\" format is only accepted on the nightly compiler with -Z unstable-options",
  };
  if (std::find(std::begin(kExact), std::end(kExact), message) != std::end(kExact)) return true;

  // Names and values are as the user typed them.
  for (const auto& [prefix, suffix] : {std::pair{"Argument to option '", "' missing"},
                                       std::pair{"Unrecognized option: '", "'"},
                                       std::pair{"Option '", "' does not take an argument"}}) {
    if (const auto name = between(message, prefix, suffix)) return typed_in_arguments(*name, input);
  }
  // Checked against the option table, not the arguments, because the message must use the
  // canonical name even if another spelling was typed.
  if (const auto name = between(message, "Option '", "' given more than once")) return canonical_name(*name);
  if (const auto reason = between(message, "argument for --shuffle-seed must be a number (error: ", ")")) {
    // The reference reason is "" for a valid number, so without the test for emptiness a message
    // with no reason would match a good value.
    return !reason->empty() && *reason == reference_reason(input.value_of("shuffle-seed").value_or("-"));
  }
  if (const auto reason = between(message, "argument for --test-threads must be a number > 0 (error: ", ")")) {
    return !reason->empty() && *reason == reference_reason(input.value_of("test-threads").value_or("-"));
  }
  if (message == "argument for --test-threads must not be 0") {
    // The fallback "-" is not a number and so never equals 0. The message is accepted only for a
    // value that reads as zero, such as "0" or "+00".
    return reference_number(input.value_of("test-threads").value_or("-")) == 0u;
  }
  if (const auto value = between(message, "argument for --color must be auto, always, or never (was ", ")")) {
    // The quoted value must be both unacceptable and typed: a complaint about "auto" fails even if
    // "auto" was given.
    return *value != "auto" && *value != "always" && *value != "never" && typed_in_arguments(*value, input);
  }
  if (const auto value =
          between(message, "argument for --format must be pretty, terse, json or junit (was ", ")")) {
    return *value != "pretty" && *value != "terse" && *value != "json" && *value != "junit" &&
           typed_in_arguments(*value, input);
  }
  return false;
}

// A threshold variable's value by the reference rules: the pair, or the message it
// must end with.
std::expected<ThresholdPair, std::string> reference_threshold(const std::string& variable,
                                                              std::string_view value) {
  // Only the first comma splits, so "1,2,3" becomes "1" and "2,3", and the second part is then
  // refused as a number.
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) {
    return std::unexpected("Duration variable " + variable +
                           " expected to have 2 numbers separated by comma, but got " + std::string(value));
  }
  ThresholdPair pair;
  // The warn part is read first, so for "a,b" the message quotes "a".
  for (const auto& [part, field] : {std::pair{value.substr(0, comma), &pair.warn_ms},
                                    std::pair{value.substr(comma + 1), &pair.critical_ms}}) {
    const auto number = reference_number(part);
    if (!number) {
      return std::unexpected("Duration value in variable " + variable + " is expected to be a number, but got " +
                             std::string(part));
    }
    *field = *number;
  }
  // Equal times are allowed: "5,5" passes and "6,5" does not.
  if (pair.critical_ms < pair.warn_ms) {
    return std::unexpected(std::string("Test execution warn time should be less or equal to the critical time"));
  }
  return pair;
}

bool was_read(const std::vector<std::string>& reads, const char* variable) {
  return std::find(reads.begin(), reads.end(), variable) != reads.end();
}

// The first malformed variable among those read decides the message.
bool known_fatal_message(std::string_view message, const Input& input, const std::vector<std::string>& reads) {
  // Indexes 1 to 3 are the time variables. Those unset, not UTF-8 or never read cannot have caused
  // the error and are passed over, as are well-formed ones; the first bad one settles the answer.
  for (std::size_t i = 1; i <= 3; ++i) {
    if (!input.text(i) || !was_read(reads, kVariables[i])) continue;
    const auto pair = reference_threshold(kVariables[i], *input.text(i));
    if (!pair) return message == pair.error();
  }
  // Reached only when no threshold variable that was read is malformed, which puts the shuffle
  // seed last in line.
  const auto seed = input.text(5);
  if (seed && was_read(reads, kShuffleSeedVariable) && !reference_number(*seed)) {
    return message == std::string(kShuffleSeedVariable) + " is `" + std::string(*seed) + "`, should be a number.";
  }
  return false;
}

using Outcome = std::variant<SettingsResolution, std::string>;  // the fatal message

// Turns a fatal error into a value, so that two runs can be compared whichever way they end. Other
// exceptions pass through. The caller keeps the environment and can ask it afterwards what was
// read.
Outcome resolve(const Input& input, const MapEnvironment& environment) {
  try {
    return resolve_settings(input.arguments, environment);
  } catch (const FatalError& error) {
    return error.message;
  }
}

MapEnvironment environment_of(const Input& input) {
  MapEnvironment environment;
  for (std::size_t i = 0; i < kVariables.size(); ++i) {
    // Values go in raw, even when they are not UTF-8, so treating those as unset is left to the
    // code under test and compared with Input::text.
    if (input.variables[i]) environment.set(kVariables[i], *input.variables[i]);
  }
  return environment;
}

void check_reads(const std::vector<std::string>& reads) {
  std::size_t at = 0;
  for (const std::string& name : reads) {
    const auto found = std::find(kVariables.begin(), kVariables.end(), name);
    const auto index = static_cast<std::size_t>(found - kVariables.begin());
    // TEST_THREADS belongs to the start of a run, never to resolving settings.
    require(found != kVariables.end() && index != kThreadsIndex, "only the settings variables are read");
    // Equal indexes are allowed, so reading one variable twice in a row passes, but going back to
    // an earlier one does not.
    require(index >= at, "variables are read in their fixed order");
    at = index;
  }
}

void check_settings(const RunSettings& settings, const Input& input) {
  const std::optional<std::string> threads = input.value_of("test-threads");
  require(settings.thread_count.has_value() == threads.has_value(), "a thread count comes from the option");
  if (threads) {
    // A malformed value counts as 0 here, which could only match a thread count of 0, and the
    // check after this one forbids that.
    require(reference_number(*threads).value_or(0) == settings.thread_count, "the thread count is the option's number");
  }
  require(settings.thread_count != 0u, "a thread count is never 0");
  // Checked in one direction only: settings with a seed but no such option are not refused, as the
  // seed also has an environment variable.
  if (const std::optional<std::string> seed = input.value_of("shuffle-seed")) {
    const auto number = reference_number(*seed);
    require(number && *number == settings.shuffle_seed, "the seed is the option's number");
  }
  const bool unstable_used = settings.report_format == ReportFormat::Json ||
                             settings.report_format == ReportFormat::Junit || settings.fail_fast ||
                             settings.shuffle_seed || settings.time_thresholds || settings.shuffle ||
                             settings.force_in_process || settings.exclude_panic_tests;
  // Asks only that the variable is set and valid UTF-8; its value is not examined.
  require(!unstable_used || input.text(0), "unstable settings need UNSTABLE_BOOTSTRAP");
  if (const auto& thresholds = settings.time_thresholds) {
    // In the order of indexes 1 to 3 in kVariables, which is why the loop below pairs variable i
    // with entry i - 1.
    const std::pair<const ThresholdPair*, ThresholdPair> kinds[] = {
        {&thresholds->unit, kUnitThresholds},
        {&thresholds->integration, kIntegrationThresholds},
        {&thresholds->doctest, kDoctestThresholds},
    };
    for (std::size_t i = 1; i <= 3; ++i) {
      const auto& [pair, fallback] = kinds[i - 1];
      const ThresholdPair expected =
          input.text(i) ? reference_threshold(kVariables[i], *input.text(i)).value_or(ThresholdPair{}) : fallback;
      require(*pair == expected, "thresholds are the variables' values or the defaults");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Fatal errors are expected here; their report would only flood the output.
  set_report_hook([](const FatalReport&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Returning -1 tells libFuzzer to keep the input out of the corpus. An empty input has no mask
  // byte for split to read.
  if (size == 0 || size > 4096) return -1;
  const Input input = split(std::string_view(reinterpret_cast<const char*>(data), size));

  // Every argument is tried as a number, whatever its role, so the parser meets far more than the
  // values of numeric options.
  for (const std::string& argument : input.arguments) {
    const auto parsed = parse_unsigned(argument);
    const auto expected = reference_number(argument);
    // Both must accept with the same value or both refuse with the same reason; testing !expected
    // first keeps error() from being called on a result that holds a number.
    require(parsed ? expected == *parsed : !expected && number_error_reason(parsed.error()) == expected.error(),
            "the number rule agrees with its reference");
  }

  const MapEnvironment environment = environment_of(input);
  const Outcome outcome = resolve(input, environment);
  // Must follow resolve and use the same environment object, since that is where the reads were
  // recorded.
  check_reads(environment.reads());

  if (const auto* fatal_message = std::get_if<std::string>(&outcome)) {
    require(known_fatal_message(*fatal_message, input, environment.reads()),
            "a fatal error has the message of the first malformed variable read");
  } else {
    const SettingsResolution& resolution = std::get<SettingsResolution>(outcome);
    if (const auto* error = std::get_if<CommandLineError>(&resolution)) {
      require(known_command_line_message(error->message, input), "an error has a known message");
    } else if (const auto* help = std::get_if<HelpRequest>(&resolution)) {
      require(help->program_name == "runner", "help names the program as invoked");
    } else {
      check_settings(std::get<RunSettings>(resolution), input);
    }
  }

  // Uses a fresh environment, so reads recorded in the first run cannot influence the second. The
  // comparison covers fatal messages as well as settings, help and command-line errors.
  require(resolve(input, environment_of(input)) == outcome, "the same input resolves the same way");
  return 0;
}
