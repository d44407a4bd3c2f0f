/*
 * Runs build tools as child processes and prepares what they print for use, so that a test can
 * install the build tree into a temporary directory and read flags back as words.
 */
#include "scratch_install.h"

#include <gtest/gtest.h>

#include <utility>

ProgramRun run_command(std::vector<std::string> argv, const std::string& cwd, std::vector<std::string> env) {
  RunOptions options;
  // Copied before the move below empties argv, which must hold at least the program.
  options.program = argv.front();
  options.argv = std::move(argv);
  options.env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8"};
  options.env.insert(options.env.end(), env.begin(), env.end());
  options.cwd = cwd;
  options.timeout_seconds = 600;
  return run_program(options);
}

std::string output_of(const ProgramRun& run) { return run.out + run.err; }

std::string install(const TempDir& dir) {
  const std::string prefix = dir / "prefix";
  const ProgramRun installed = run_command({CMAKE_PATH, "--install", BUILD_TREE, "--prefix", prefix});
  EXPECT_TRUE(installed.exited_with(0)) << output_of(installed);
  return prefix;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::string word;
  // The added space ends the last word, so "-la -lb" yields both.
  for (const char c : text + " ") {
    if (c != ' ' && c != '\n') {
      word += c;
    } else if (!word.empty()) {
      found.push_back(word);
      word.clear();
    }
  }
  return found;
}
