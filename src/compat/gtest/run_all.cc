// InitGoogleTest and RUN_ALL_TESTS: GoogleTest's command line, translated, and the run
// handed to the harness.

#include <gtest/gtest.h>
#include <runner/test.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "common/standard_output.h"
#include "compat/gtest/flags.h"
#include "entry/test_registry.h"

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
  arguments.insert(arguments.end(), line.args.begin(), line.args.end());
  int status = 0;
  for (int round = 0; flags.repeat < 0 || round < flags.repeat; ++round) {
    status = run_once(arguments);
    if (status != exit_code(ExitStatus::Success)) break;
  }
  return status;
}

}  // namespace testing
