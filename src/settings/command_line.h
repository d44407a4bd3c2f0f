#pragma once

#include <string>
#include <variant>
#include <vector>

#include "common/environment.h"
#include "settings/resolve_settings.h"
#include "settings/run_environment.h"
#include "settings/run_settings.h"

// The help text is already on standard output; the invocation ends with status 0.
struct HelpShown {};

// Accepted settings, with the environment values their listing or run reads.
struct Invocation {
  RunSettings settings;
  RunEnvironment values;
};

using CommandLineOutcome = std::variant<Invocation, HelpShown, CommandLineError>;

// Resolves the whole argument vector (program name first) and the environment into
// settings, help or an error message. Writes the help text, or the `--logfile` warning
// for accepted settings, before the values of a listing or run are read. Malformed
// environment values and a failure to write the help are fatal errors.
[[nodiscard]] CommandLineOutcome parse_command_line(const std::vector<std::string>& arguments,
                                                    const Environment& environment);
