#include "entry/harness_main.h"

#include <variant>

#include "common/environment.h"
#include "common/exit_status.h"
#include "common/standard_output.h"
#include "entry/harness_hooks.h"
#include "entry/run_registry.h"
#include "exec/worker_main.h"
#include "exec/worker_protocol.h"
#include "entry/list_tests.h"
#include "report/human_report.h"
#include "settings/command_line.h"

namespace {

constexpr int kFailure = exit_code(ExitStatus::Failure);

int fail_with_io_error(const IoError& error) {
  // A run's error says "listing" too: tools match this one text for both.
  stderr_write("error: io error when listing tests: " + error.debug() + "\n");
  return kFailure;
}

// A start of this program to run one test by name: it reads its settings from the same
// command line, quietly, and runs that test alone. A command line that asks for help or
// holds an error is answered as without the variable.
std::optional<int> invoked_test_status(const std::vector<std::string>& arguments, const TestCatalog& entries,
                                       const Environment& environment) {
  if (!environment.raw(kInvokeVariable)) return std::nullopt;
  SettingsResolution resolution = resolve_settings(arguments, environment);
  const auto* settings = std::get_if<RunSettings>(&resolution);
  if (settings == nullptr) return std::nullopt;
  const std::optional<InvokedTest> invoked = run_invoked_test(*settings, entries, environment);
  if (!invoked) return std::nullopt;
  if (invoked->test == nullptr) {
    stderr_write("no test is named " + printable(invoked->name) + "\n");
    return kFailure;
  }
  if (invoked->bench) stderr_write(shown_name(*invoked->test) + " ..." + bench_figure_text(*invoked->bench) + "\n");
  return invoked->failed ? kFailure : exit_code(ExitStatus::Success);
}

}  // namespace

int harness_main(const std::vector<std::string>& arguments, const TestCatalog& entries) {
  const Environment& environment = process_environment();
  if (const std::optional<int> status = invoked_test_status(arguments, entries, environment)) return *status;
  CommandLineOutcome outcome = parse_command_line(arguments, environment);
  if (std::holds_alternative<HelpShown>(outcome)) return exit_code(ExitStatus::Success);
  if (const auto* error = std::get_if<CommandLineError>(&outcome)) {
    stderr_write("error: " + error->message + "\n");
    return kFailure;
  }
  const auto& [settings, values] = std::get<Invocation>(outcome);

  if (settings.list_only) {
    set_stdout_holding(StdoutHolding::Whole);
    IoResult<> listed = list_tests(settings, values, entries);
    if (listed) listed = stdout_flush();
    if (!listed) return fail_with_io_error(listed.error());
    return exit_code(ExitStatus::Success);
  }

  // What a test writes straight to standard output must find the report's lines out.
  set_stdout_holding(settings.no_capture ? StdoutHolding::Lines : StdoutHolding::Bounded);
  if (!settings.no_capture) install_harness_hooks();
  IoResult<bool> passed = run_registry(settings, values, environment, entries);
  if (passed) {
    if (auto flushed = stdout_flush(); !flushed) passed = io_failure(flushed.error());
  }
  restore_default_report_hook();
  if (!passed) return fail_with_io_error(passed.error());
  return *passed ? exit_code(ExitStatus::Success) : kFailure;
}
