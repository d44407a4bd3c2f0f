// InitGoogleTest and RUN_ALL_TESTS: GoogleTest's command line, translated, and the run
// handed to the harness.

#include <gtest/gtest.h>
#include <runner/test.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/elapsed.h"
#include "common/exit_status.h"
#include "common/standard_output.h"
#include "compat/gtest/flags.h"
#include "compat/gtest/test_state.h"
#include "entry/open_report.h"
#include "entry/test_registry.h"
#include "exec/stray_output.h"
#include "settings/option_table.h"

namespace testing {
namespace {

struct CommandLine {
  bool initialised = false;
  std::string program;
  std::vector<std::string> args;  // after the program's name, GoogleTest's flags taken out
  internal::GoogleTestFlags flags;
  std::string error;  // a bad GoogleTest flag, reported when the tests would run
};

CommandLine& command_line() {
  static CommandLine line;
  return line;
}

// The tests the filter selects, named exactly; a name no test has when it selects none.
std::vector<std::string> selected_names(const std::string& filter) {
  std::vector<std::string> names;
  names.emplace_back("--exact");
  for (const TestEntry& test : registered_tests()) {
    if (internal::filter_selects(filter, test.name)) names.emplace_back(test.name);
  }
  if (names.size() == 1) names.emplace_back("(no test matches the --gtest_filter)");
  return names;
}

// Where the XML report goes, as GoogleTest has it: folders are made as needed, and a
// report named after the program takes the first of NAME.xml, NAME_1.xml, ... not there.
std::string xml_output_path(const internal::GoogleTestFlags& flags) {
  namespace fs = std::filesystem;
  fs::path path = *flags.xml_output;
  if (flags.xml_output_in_folder) {
    const fs::path first = path;
    std::error_code error;
    for (int n = 1; fs::exists(path, error); ++n) {
      path = first.parent_path() / (first.stem().string() + "_" + std::to_string(n) + first.extension().string());
    }
  }
  if (path.has_parent_path()) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);  // a failure shows when the file is made
  }
  return path.string();
}

// The arguments for the harness: a long option that neither GoogleTest nor the harness
// knows is the program's own (sample 9's --terse_output), left in argv for the program as
// GoogleTest leaves it, and not handed on.
std::vector<std::string> harness_arguments(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      kept.insert(kept.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    if (arg.size() < 2 || arg.front() != '-') {
      kept.push_back(args[i]);
      continue;
    }
    const bool long_option = arg[1] == '-';
    // The option whose value may follow: a long one's name, or a group's last letter.
    const std::string_view name = long_option ? arg.substr(2, arg.find('=') - 2) : arg.substr(arg.size() - 1);
    const std::optional<std::size_t> option = find_option(name);
    if (long_option && !option) continue;
    kept.push_back(args[i]);
    const bool value_follows = option && kOptionTable[*option].kind != OptionKind::Flag &&
                               (long_option ? arg.find('=') == std::string_view::npos : arg.size() == 2);
    if (value_follows && i + 1 < args.size()) kept.push_back(args[++i]);
  }
  return kept;
}

int run_once(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return ::runner::main(static_cast<int>(argv.size() - 1), argv.data());
}

}  // namespace

void InitGoogleTest(int* argc, char** argv) {
  CommandLine& line = command_line();
  line = CommandLine{};
  line.initialised = true;
  if (argc == nullptr || argv == nullptr || *argc < 1) return;
  line.program = argv[0];
  std::vector<std::string> args(argv + 1, argv + *argc);
  auto flags = internal::take_flags(args, line.program);
  if (!flags) {
    line.error = flags.error();
  } else {
    line.flags = std::move(*flags);
  }
  // GoogleTest's flags leave argv, as GoogleTest's own InitGoogleTest does.
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with("--gtest_") && !arg.starts_with("-gtest_")) argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  *argc = kept;
  line.args = std::move(args);
}

void InitGoogleTest() {
  int argc = 1;
  char* argv[] = {program_invocation_name, nullptr};
  InitGoogleTest(&argc, argv);
}

int RunAllTests() {
  CommandLine& line = command_line();
  if (!line.initialised) InitGoogleTest();
  if (!line.error.empty()) {
    stderr_write("error: " + line.error + "\n");
    return 1;
  }
  const internal::GoogleTestFlags& flags = line.flags;
  if (flags.list_tests) {
    std::vector<std::string_view> names;
    for (const TestEntry& test : registered_tests()) {
      if (!flags.filter || internal::filter_selects(*flags.filter, test.name)) names.push_back(test.name);
    }
    return write_all(1, internal::list_in_gtest_layout(names)) ? 0 : 1;
  }
  if (flags.xml_output) ::setenv("XML_OUTPUT_FILE", xml_output_path(flags).c_str(), 1);
  std::vector<std::string> arguments{line.program};
  arguments.insert(arguments.end(), flags.options.begin(), flags.options.end());
  if (flags.filter) {
    const std::vector<std::string> names = selected_names(*flags.filter);
    arguments.insert(arguments.end(), names.begin(), names.end());
  }
  const std::vector<std::string> rest = harness_arguments(line.args);
  arguments.insert(arguments.end(), rest.begin(), rest.end());
  internal::RunObserver* const observer = internal::run_observer;
  if (observer != nullptr) observer->program_start();
  int status = 0;
  for (int round = 0; flags.repeat < 0 || round < flags.repeat; ++round) {
    if (observer != nullptr) observer->iteration_start(round);
    const std::uint64_t start = monotonic_nanoseconds();
    const std::size_t reports = reports_ended();
    const int round_status = run_once(arguments);
    if (observer != nullptr) {
      observer->iteration_end(round, round_status,
                              static_cast<TimeInMillis>(elapsed_since(start).as_nanoseconds() / 1'000'000));
    }
    if (round_status != exit_code(ExitStatus::Success)) status = round_status;
    // As GoogleTest does, rounds go on after failed tests, which is what repeating is
    // for; a round that never reported its tests would only fail again.
    if (round_status != exit_code(ExitStatus::Success) && reports_ended() == reports) break;
  }
  if (observer != nullptr) {
    observer->program_end();
    // In a run in this process, what listeners print goes to standard error through a
    // thread that the program's end would cut short.
    pass_on_stray_output();
  }
  return status;
}

namespace internal {

RunObserver* run_observer = nullptr;

const GoogleTestFlags& program_flags() { return command_line().flags; }

bool xml_report_requested() {
  const char* file = std::getenv("XML_OUTPUT_FILE");
  return program_flags().xml_output.has_value() || (file != nullptr && *file != '\0');
}

}  // namespace internal

}  // namespace testing
