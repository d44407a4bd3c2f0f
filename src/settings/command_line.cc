#include "settings/command_line.h"

CommandLineOutcome parse_command_line(const std::vector<std::string>& arguments,
                                      const Environment& environment) {
  (void)arguments;
  (void)environment;
  return RunSettings{};
}
