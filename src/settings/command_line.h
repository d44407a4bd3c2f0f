#pragma once

#include <string>
#include <variant>
#include <vector>

#include "settings/environment.h"
#include "settings/run_settings.h"

// The help text is already on standard output; the invocation ends with status 0.
struct HelpShown {};

// The command line was rejected; the text goes after "error: ".
struct CommandLineError {
  std::string message;
};

using CommandLineOutcome = std::variant<RunSettings, HelpShown, CommandLineError>;

// Resolves the whole argument vector (program name first) and the environment into
// settings, help or an error message. Malformed environment values are fatal errors.
CommandLineOutcome parse_command_line(const std::vector<std::string>& arguments,
                                      const Environment& environment);
