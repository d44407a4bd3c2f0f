#include "settings/command_line.h"

#include "common/fatal.h"
#include "common/standard_output.h"
#include "settings/help_text.h"

namespace {

void show_help(const std::string& program_name) {
  IoResult<> written = stdout_write(help_text(program_name));
  if (written) written = stdout_flush();
  if (!written) fatal("failed printing to stdout: " + written.error().debug());
}

}  // namespace

CommandLineOutcome parse_command_line(const std::vector<std::string>& arguments,
                                      const Environment& environment) {
  SettingsResolution resolution = resolve_settings(arguments, environment);
  if (const auto* help = std::get_if<HelpRequest>(&resolution)) {
    show_help(help->program_name);
    return HelpShown{};
  }
  if (auto* error = std::get_if<CommandLineError>(&resolution)) return std::move(*error);
  RunSettings settings = std::get<RunSettings>(std::move(resolution));
  // Deprecated but still honoured; nothing to do if standard error is gone. No line end:
  // tools that read standard error match these exact bytes.
  if (settings.log_file) stderr_write("warning: `--logfile` is deprecated");
  RunEnvironment values =
      settings.list_only ? read_listing_environment(environment) : read_run_environment(environment, settings);
  return Invocation{std::move(settings), std::move(values)};
}
