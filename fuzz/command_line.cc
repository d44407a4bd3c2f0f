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
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/fatal.h"
#include "settings/env_settings.h"
#include "support/map_environment.h"
#include "settings/option_table.h"
#include "settings/resolve_settings.h"
#include "fuzz_check.h"

namespace {

// In the order they may be read.
constexpr std::array<const char*, 8> kVariables = {
    kUnstableBootstrapVariable, kTimeUnitVariable,    kTimeIntegrationVariable, kTimeDoctestVariable,
    kShuffleVariable,           kShuffleSeedVariable, kNoCaptureVariable,       kThreadsVariable,
};
constexpr std::size_t kThreadsIndex = 7;

struct Input {
  std::array<std::optional<std::string>, kVariables.size()> variables;
  std::vector<std::string> arguments{"runner"};
};

Input split(std::string_view data) {
  Input input;
  const auto mask = static_cast<std::uint8_t>(data.front());
  data.remove_prefix(1);
  std::vector<std::string> items;
  while (true) {
    const std::size_t end = data.find('\0');
    items.emplace_back(data.substr(0, end));
    if (end == std::string_view::npos) break;
    data.remove_prefix(end + 1);
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < kVariables.size(); ++i) {
    if ((mask >> i & 1) != 0 && next < items.size()) input.variables[i] = items[next++];
  }
  input.arguments.insert(input.arguments.end(), items.begin() + static_cast<std::ptrdiff_t>(next), items.end());
  return input;
}

// The text between `prefix` and `suffix` when `message` is made of them, else nothing.
std::optional<std::string_view> between(std::string_view message, std::string_view prefix,
                                        std::string_view suffix) {
  if (message.size() < prefix.size() + suffix.size() || !message.starts_with(prefix) ||
      !message.ends_with(suffix)) {
    return std::nullopt;
  }
  return message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
}

bool typed_in_arguments(std::string_view text, const Input& input) {
  return std::any_of(input.arguments.begin() + 1, input.arguments.end(),
                     [&](const std::string& argument) { return argument.find(text) != std::string::npos; });
}

bool canonical_name(std::string_view name) {
  return std::any_of(kOptionTable.begin(), kOptionTable.end(), [&](const OptionSpec& option) {
    return name == (option.long_name.empty() ? option.short_name : option.long_name);
  });
}

bool known_reason(std::string_view reason) {
  return reason == "cannot parse integer from empty string" || reason == "invalid digit found in string" ||
         reason == "number too large to fit in target type";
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
      "argument for --test-threads must not be 0",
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
  if (const auto name = between(message, "Option '", "' given more than once")) return canonical_name(*name);
  for (const char* prefix : {"argument for --shuffle-seed must be a number (error: ",
                             "argument for --test-threads must be a number > 0 (error: "}) {
    if (const auto reason = between(message, prefix, ")")) return known_reason(*reason);
  }
  if (const auto value = between(message, "argument for --color must be auto, always, or never (was ", ")")) {
    return *value != "auto" && *value != "always" && *value != "never" && typed_in_arguments(*value, input);
  }
  if (const auto value =
          between(message, "argument for --format must be pretty, terse, json or junit (was ", ")")) {
    return *value != "pretty" && *value != "terse" && *value != "json" && *value != "junit" &&
           typed_in_arguments(*value, input);
  }
  return false;
}

bool known_fatal_message(std::string_view message, const Input& input) {
  if (message == "Test execution warn time should be less or equal to the critical time") return true;
  for (std::size_t i = 1; i <= 3; ++i) {
    const std::string variable = kVariables[i];
    if (!input.variables[i]) continue;
    const std::string& value = *input.variables[i];
    const auto whole = between(message, "Duration variable " + variable + " expected to have 2 numbers "
                                                                          "separated by comma, but got ",
                               "");
    if (whole) return *whole == value && value.find(',') == std::string::npos;
    if (const auto part = between(message, "Duration value in variable " + variable +
                                               " is expected to be a number, but got ", "")) {
      return value.find(*part) != std::string::npos;
    }
  }
  if (input.variables[5]) {
    const std::string expected =
        std::string(kShuffleSeedVariable) + " is `" + *input.variables[5] + "`, should be a number.";
    if (message == expected) return true;
  }
  return false;
}

using Outcome = std::variant<SettingsResolution, std::string>;  // the fatal message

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
    require(index >= at, "variables are read in their fixed order");
    at = index;
  }
}

void check_settings(const RunSettings& settings, const Input& input) {
  require(settings.thread_count != 0u, "a thread count is never 0");
  const bool unstable_used = settings.report_format == ReportFormat::Json ||
                             settings.report_format == ReportFormat::Junit || settings.fail_fast ||
                             settings.shuffle_seed || settings.time_thresholds || settings.shuffle ||
                             settings.force_in_process || settings.exclude_panic_tests;
  require(!unstable_used || input.variables[0], "unstable settings need UNSTABLE_BOOTSTRAP");
  if (const auto& thresholds = settings.time_thresholds) {
    for (const ThresholdPair& pair : {thresholds->unit, thresholds->integration, thresholds->doctest}) {
      require(pair.warn_ms <= pair.critical_ms, "warn time is at most the critical time");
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
  if (size == 0 || size > 4096) return -1;
  const Input input = split(std::string_view(reinterpret_cast<const char*>(data), size));

  const MapEnvironment environment = environment_of(input);
  const Outcome outcome = resolve(input, environment);
  check_reads(environment.reads());

  if (const auto* fatal_message = std::get_if<std::string>(&outcome)) {
    require(known_fatal_message(*fatal_message, input), "a fatal error has a known environment message");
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

  require(resolve(input, environment_of(input)) == outcome, "the same input resolves the same way");
  return 0;
}
