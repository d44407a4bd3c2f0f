#include "entry/harness_main.h"

#include <variant>

#include "common/standard_output.h"
#include "entry/harness_hooks.h"
#include "entry/run_registry.h"
#include "entry/runtime_start.h"
#include "report/list_tests.h"
#include "settings/command_line.h"
#include "settings/environment.h"

namespace {

[[noreturn]] void fail_with_io_error(const IoError& error) {
  stderr_write("error: io error when listing tests: " + error.debug() + "\n");
  end_process(101);
}

}  // namespace

void harness_main(const std::vector<std::string>& arguments, const std::vector<TestEntry>& entries) {
  const Environment& environment = process_environment();
  CommandLineOutcome outcome = parse_command_line(arguments, environment);
  if (std::holds_alternative<HelpShown>(outcome)) return;
  if (const auto* error = std::get_if<CommandLineError>(&outcome)) {
    stderr_write("error: " + error->message + "\n");
    end_process(101);
  }
  const RunSettings& settings = std::get<RunSettings>(outcome);

  if (settings.list_only) {
    if (auto listed = list_tests(settings, entries, environment); !listed) {
      fail_with_io_error(listed.error());
    }
    return;
  }

  if (!settings.no_capture) install_harness_hooks();
  IoResult<bool> passed = run_registry(settings, entries, environment);
  restore_default_report_hook();
  if (!passed) fail_with_io_error(passed.error());
  if (!*passed) end_process(101);
}
