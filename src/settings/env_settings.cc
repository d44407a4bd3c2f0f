/*
 * Turns environment variables into typed settings: text, flags, seeds and threshold pairs. The
 * typed readers all go through env_text, so a value that is not valid UTF-8 acts as if the
 * variable were unset. An unset variable yields an empty optional, false or a default, while a
 * number that does not parse ends in fatal, so callers have no error result to handle.
 */
#include "settings/env_settings.h"

#include <string>

#include "common/fatal.h"
#include "common/utf8.h"
#include "settings/unsigned_number.h"

std::optional<std::string_view> env_text(const Environment& environment, const char* name) {
  const std::optional<std::string_view> value = environment.raw(name);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

// Any text but "0" turns the flag on, including an empty value, "false" and "00".
bool env_flag(const Environment& environment, const char* name) {
  const std::optional<std::string_view> value = env_text(environment, name);
  return value && *value != "0";
}

std::optional<ThresholdPair> env_threshold(const Environment& environment, const char* name) {
  const std::optional<std::string_view> value = env_text(environment, name);
  if (!value) return std::nullopt;
  const std::string_view text = *value;
  // Splits at the first comma only: in "50,100,200" the second part handed to parse_unsigned is
  // "100,200".
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    fatal("Duration variable " + std::string(name) +
          " expected to have 2 numbers separated by comma, but got " + std::string(text));
  }
  const auto milliseconds = [&](std::string_view part) {
    const auto number = parse_unsigned(part);
    // The dereference below relies on fatal not returning.
    if (!number) {
      fatal("Duration value in variable " + std::string(name) +
            " is expected to be a number, but got " + std::string(part));
    }
    return *number;
  };
  const std::uint64_t warn = milliseconds(text.substr(0, comma));
  const std::uint64_t critical = milliseconds(text.substr(comma + 1));
  // Equal limits pass: "100,100" is accepted, "100,50" is fatal.
  if (critical < warn)
    fatal("Test execution warn time should be less or equal to the critical time");
  return ThresholdPair{warn, critical};
}

std::optional<std::uint64_t> env_seed(const Environment& environment, const char* name) {
  const std::optional<std::string_view> value = env_text(environment, name);
  if (!value) return std::nullopt;
  const auto seed = parse_unsigned(*value);
  if (!seed) fatal(std::string(name) + " is `" + std::string(*value) + "`, should be a number.");
  return *seed;
}

bool bootstrap_present(const Environment& environment) {
  return env_text(environment, kUnstableBootstrapVariable).has_value();
}

TimeThresholds env_time_thresholds(const Environment& environment, bool fail_on_excess) {
  TimeThresholds thresholds;
  thresholds.fail_on_excess = fail_on_excess;
  // The defaults replace a whole pair; one half of a pair cannot be set alone.
  thresholds.unit = env_threshold(environment, kTimeUnitVariable).value_or(kUnitThresholds);
  thresholds.integration =
      env_threshold(environment, kTimeIntegrationVariable).value_or(kIntegrationThresholds);
  thresholds.doctest =
      env_threshold(environment, kTimeDoctestVariable).value_or(kDoctestThresholds);
  return thresholds;
}
