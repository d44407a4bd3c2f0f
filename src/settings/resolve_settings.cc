/*
 * Turns the arguments and the environment into run settings, a help request or the first error
 * found. Arguments are parsed first and a help request is answered before any option value is
 * checked; then a Resolver runs a fixed list of steps that fill one shared RunSettings. The first
 * step decides whether unstable options are allowed, and later steps read that decision, so their
 * order matters for the result as well as for which error is reported. Where an option and a
 * variable control the same setting, a given option wins.
 */
#include "settings/resolve_settings.h"

#include <array>
#include <span>
#include <string_view>

#include "common/result.h"
#include "settings/arg_parser.h"
#include "settings/env_settings.h"
#include "settings/unsigned_number.h"

namespace {

using Checked = Result<void, CommandLineError>;

std::unexpected<CommandLineError> rejected(std::string message) {
  return std::unexpected(CommandLineError{std::move(message)});
}

// The name is quoted without dashes: "json" with "format" gives: The "json" format is only
// accepted on the nightly compiler with -Z unstable-options.
std::unexpected<CommandLineError> nightly_only(std::string_view quoted, std::string_view what) {
  return rejected("The \"" + std::string(quoted) + "\" " + std::string(what) +
                  " is only accepted on the nightly compiler with -Z unstable-options");
}

// Flags that need unstable options, in the order they are checked.
constexpr std::array<OptionName, 5> kUnstableFlags = {
    "force-run-in-process", "exclude-should-panic", "fail-fast", "report-time", "ensure-time",
};

// Builds the settings check by check; `unstable_` exists only while this runs.
class Resolver {
 public:
  Resolver(const ParsedArgs& parsed, const Environment& environment)
      : parsed_(parsed), environment_(environment) {}

  // Runs once per object, since the finished settings are moved out at the end.
  Result<RunSettings, CommandLineError> run() {
    using Step = Checked (Resolver::*)();
    // unstable_gate has to stay first: the flag, shuffle, seed and format steps read unstable_,
    // which is false until it has run. Moving the others changes which error is shown when several
    // apply.
    static constexpr Step kSteps[] = {
        &Resolver::unstable_gate, &Resolver::unstable_flags, &Resolver::shuffle,
        &Resolver::shuffle_seed,  &Resolver::selection,      &Resolver::capture,
        &Resolver::thread_count,  &Resolver::color,          &Resolver::format,
    };
    for (const Step step : kSteps) {
      if (Checked checked = (this->*step)(); !checked) return std::unexpected(checked.error());
    }
    settings_.show_output = present("show-output");
    return std::move(settings_);
  }

 private:
  bool present(OptionName name) const { return option_present(parsed_, name); }

  // Permission is checked before the value, so without the bootstrap variable even a misspelled -Z
  // value gets the nightly message. Without -Z the step succeeds and unstable_ stays false.
  Checked unstable_gate() {
    const std::optional<std::string> value = option_value(parsed_, "Z");
    if (!value) return {};
    if (!bootstrap_present(environment_)) {
      return rejected("the option `Z` is only accepted on the nightly compiler");
    }
    if (*value != "unstable-options") return rejected("Unrecognized option to `Z`");
    unstable_ = true;
    return {};
  }

  Checked unstable_flags() {
    if (!unstable_) {
      // The flag named is the first in kUnstableFlags, not the first typed: "--ensure-time
      // --fail-fast" reports fail-fast.
      for (const OptionName flag : kUnstableFlags) {
        if (present(flag)) return nightly_only(kOptionTable[flag.index].long_name, "flag");
      }
    }
    settings_.force_in_process = present("force-run-in-process");
    settings_.exclude_panic_tests = present("exclude-should-panic");
    settings_.fail_fast = present("fail-fast");
    const bool ensure_time = present("ensure-time");
    // The threshold variables are read only when timing was asked for, so a malformed one cannot
    // stop other runs. With --report-time alone, fail_on_excess is false.
    if (unstable_ && (present("report-time") || ensure_time)) {
      settings_.time_thresholds = env_time_thresholds(environment_, ensure_time);
    }
    return {};
  }

  // With --shuffle given, the variable is not read, so a value of "0" cannot switch shuffling off.
  // Without unstable options the flag is an error but the variable is silently ignored.
  Checked shuffle() {
    if (present("shuffle")) {
      if (!unstable_) return nightly_only("shuffle", "flag");
      settings_.shuffle = true;
    } else if (unstable_) {
      settings_.shuffle = env_flag(environment_, kShuffleVariable);
    }
    return {};
  }

  // A bad option value returns an error, while a bad variable is fatal inside env_seed; the
  // variable is not read when the option is present. A seed does not turn on settings_.shuffle
  // here.
  Checked shuffle_seed() {
    if (const std::optional<std::string> value = option_value(parsed_, "shuffle-seed")) {
      if (!unstable_) return nightly_only("shuffle-seed", "option");
      const auto seed = parse_unsigned(*value);
      if (!seed) {
        return rejected("argument for --shuffle-seed must be a number (error: " +
                        std::string(number_error_reason(seed.error())) + ")");
      }
      settings_.shuffle_seed = *seed;
    } else if (unstable_) {
      settings_.shuffle_seed = env_seed(environment_, kShuffleSeedVariable);
    }
    return {};
  }

  Checked selection() {
    settings_.exact_match = present("exact");
    settings_.list_only = present("list");
    settings_.skip_filters = option_values(parsed_, "skip");
    settings_.run_benchmarks = present("bench");
    // Tests run by default. --bench alone turns them off, and --bench with --test runs both kinds.
    settings_.run_tests = !present("bench") || present("test");
    const bool include = present("include-ignored");
    const bool only = present("ignored");
    if (include && only) {
      return rejected("the options --include-ignored and --ignored are mutually exclusive");
    }
    // With neither option, ignored_mode keeps the initial value RunSettings gives it.
    if (include) settings_.ignored_mode = IgnoredMode::Include;
    if (only) settings_.ignored_mode = IgnoredMode::Only;
    settings_.name_filters = parsed_.free_args;
    return {};
  }

  // Either spelling of the flag is enough, and the variable is consulted only when both are
  // absent. None of the three needs unstable options.
  Checked capture() {
    settings_.no_capture =
        present("nocapture") || present("no-capture") || env_flag(environment_, kNoCaptureVariable);
    return {};
  }

  // Without the option, thread_count keeps its initial value. Zero gets its own message, separate
  // from text that is not a number.
  Checked thread_count() {
    const std::optional<std::string> value = option_value(parsed_, "test-threads");
    if (!value) return {};
    const auto count = parse_unsigned(*value);
    if (!count) {
      return rejected("argument for --test-threads must be a number > 0 (error: " +
                      std::string(number_error_reason(count.error())) + ")");
    }
    if (*count == 0) return rejected("argument for --test-threads must not be 0");
    settings_.thread_count = *count;
    return {};
  }

  // Values are matched exactly, so "Always" is rejected. A missing option and "auto" mean the
  // same.
  Checked color() {
    const std::optional<std::string> value = option_value(parsed_, "color");
    if (!value || *value == "auto") {
      settings_.color_mode = ColorMode::Auto;
    } else if (*value == "always") {
      settings_.color_mode = ColorMode::Always;
    } else if (*value == "never") {
      settings_.color_mode = ColorMode::Never;
    } else {
      return rejected("argument for --color must be auto, always, or never (was " + *value + ")");
    }
    return {};
  }

  Checked format() {
    const std::optional<std::string> value = option_value(parsed_, "format");
    if (!value) {
      // --quiet counts only when --format is absent: "--quiet --format=pretty" gives Pretty.
      settings_.report_format = present("quiet") ? ReportFormat::Terse : ReportFormat::Pretty;
    } else if (*value == "pretty") {
      settings_.report_format = ReportFormat::Pretty;
    } else if (*value == "terse") {
      settings_.report_format = ReportFormat::Terse;
    } else if (*value == "json" || *value == "junit") {
      // Only these two known formats need unstable options; an unknown name gets the list of
      // choices in either mode.
      if (!unstable_) return nightly_only(*value, "format");
      settings_.report_format = *value == "json" ? ReportFormat::Json : ReportFormat::Junit;
    } else {
      return rejected("argument for --format must be pretty, terse, json or junit (was " + *value +
                      ")");
    }
    return {};
  }

  // Both are borrowed, so the parsed arguments and the environment must outlive the resolver.
  const ParsedArgs& parsed_;
  const Environment& environment_;
  bool unstable_ = false;
  RunSettings settings_;
};

}  // namespace

SettingsResolution resolve_settings(const std::vector<std::string>& arguments,
                                    const Environment& environment) {
  const std::span<const std::string> all(arguments);
  // Drops the program name. An empty vector is passed on as it is, because subspan(1) on an empty
  // span is undefined.
  const auto parsed = parse_arguments(all.empty() ? all : all.subspan(1));
  if (!parsed) return CommandLineError{arg_error_message(parsed.error())};
  // Help wins over bad option values, so "--help --test-threads=0" still shows it, but arguments
  // that fail to parse are reported first.
  if (option_present(*parsed, "help")) {
    return HelpRequest{arguments.empty() ? std::string("...") : arguments.front()};
  }
  auto settings = Resolver(*parsed, environment).run();
  if (!settings) return settings.error();
  // Set after the steps because the path needs no check and cannot cause a rejection.
  settings->log_file = option_value(*parsed, "logfile");
  return std::move(*settings);
}
