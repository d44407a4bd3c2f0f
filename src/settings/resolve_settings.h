#pragma once

#include <string>
#include <variant>
#include <vector>

#include "common/environment.h"
#include "settings/run_settings.h"

// Help was asked for; `program_name` goes into its usage line.
struct HelpRequest {
  std::string program_name;

  friend bool operator==(const HelpRequest&, const HelpRequest&) = default;
};

// The command line was rejected; the text goes after "error: ".
struct CommandLineError {
  std::string message;

  friend bool operator==(const CommandLineError&, const CommandLineError&) = default;
};

using SettingsResolution = std::variant<RunSettings, HelpRequest, CommandLineError>;

// Decides what the argument vector (program name first) asks for, writing nothing. The
// checks run in a fixed order and the first failure decides; environment variables are
// read only where a check needs them, and a malformed value there is a fatal error.
[[nodiscard]] SettingsResolution resolve_settings(const std::vector<std::string>& arguments,
                                                  const Environment& environment);
