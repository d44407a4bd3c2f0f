// The generated man page and shell completions, read by man and by the shells themselves.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/option_table.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

const std::string kDocs = DOCS_DIR;

ProgramRun run_tool(const std::string& program, std::vector<std::string> argv) {
  RunOptions options;
  options.program = program;
  options.argv = std::move(argv);
  options.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "MANWIDTH=80", "HOME=/nonexistent"};
  return run_program(options);
}

std::set<std::string> lines_of(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// Every name of every option the help shows, "-h" and "--help" alike, that starts with
// `start`.
std::set<std::string> spellings(const std::string& start) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < kShownOptionCount; ++i) {
    const Option& option = kOptionTable[i];
    for (const std::string& name : {std::string(option.short_name.empty() ? "" : "-") + std::string(option.short_name),
                                   std::string(option.long_name.empty() ? "" : "--") + std::string(option.long_name)}) {
      if (!name.empty() && name.starts_with(start)) names.insert(name);
    }
  }
  return names;
}

}  // namespace

TEST(DocsProgramTest, ManPageRendersWithoutWarningsAndShowsEveryOption) {
  ASSERT_TRUE(tool_installed("/usr/bin/man", "man-db"));
  const ProgramRun shown = run_tool("/usr/bin/man", {"man", "-l", "--warnings", kDocs + "/runner.1"});
  EXPECT_TRUE(shown.exited_with(0)) << shown.err;
  EXPECT_EQ(shown.err, "");
  EXPECT_TRUE(shown.out.starts_with("RUNNER(1)")) << shown.out;
  for (const std::string& name : spellings("-")) {
    const bool heads_an_entry = shown.out.find("\n       " + name) != std::string::npos ||
                                shown.out.find(", " + name + "\n") != std::string::npos;
    EXPECT_TRUE(heads_an_entry) << name;
  }
  // The hidden spelling stays hidden, as in the help.
  EXPECT_EQ(shown.out.find("--nocapture"), std::string::npos);
}

TEST(DocsProgramTest, BashCompletesEveryOptionAndItsValues) {
  TempDir dir;
  dir.write("logs/run.log", "");
  const std::string logs = dir / "logs/";
  const std::pair<std::vector<std::string>, std::set<std::string>> cases[] = {
      {{"runner", "-"}, spellings("-")},
      {{"runner", "--"}, spellings("--")},
      {{"./demo_tests", "--list", "--s"}, {"--show-output", "--shuffle", "--shuffle-seed", "--skip"}},
      {{"runner", "--color", ""}, {"auto", "always", "never"}},
      {{"runner", "--color", "=", "al"}, {"always"}},
      {{"runner", "--format", "j"}, {"json", "junit"}},
      {{"runner", "-Z", ""}, {"unstable-options"}},
      {{"runner", "--logfile", logs}, {logs + "run.log"}},
      {{"runner", "--test-threads", ""}, {}},
      {{"runner", "filter"}, {}},
  };
  for (const auto& [words, expected] : cases) {
    std::string call = "source '" + kDocs + "/runner.bash'; COMP_WORDS=(";
    for (const std::string& word : words) call += "'" + word + "' ";
    call += "); COMP_CWORD=" + std::to_string(words.size() - 1) +
            "; _runner; for reply in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$reply\"; done";
    const ProgramRun completed = run_tool("/bin/bash", {"bash", "--norc", "-c", call});
    EXPECT_TRUE(completed.exited_with(0)) << completed.err;
    EXPECT_EQ(completed.err, "");
    EXPECT_EQ(lines_of(completed.out), expected) << words.back();
  }
}

TEST(DocsProgramTest, FishCompletesEveryOptionAndItsValues) {
  ASSERT_TRUE(tool_installed("/usr/bin/fish", "fish"));
  const std::pair<std::string, std::set<std::string>> cases[] = {
      {"runner --", spellings("--")},
      {"runner -", spellings("-")},
      {"runner --color ", {"auto", "always", "never"}},
      {"runner --format=", {"--format=pretty", "--format=terse", "--format=json", "--format=junit"}},
      {"runner -Z ", {"unstable-options"}},
  };
  for (const auto& [line, expected] : cases) {
    const ProgramRun completed = run_tool(
        "/usr/bin/fish", {"fish", "--no-config", "-c",
                          "source '" + kDocs + "/runner.fish'; complete --do-complete='" + line + "'"});
    EXPECT_TRUE(completed.exited_with(0)) << completed.err;
    std::set<std::string> candidates;
    for (const std::string& candidate : lines_of(completed.out)) {
      candidates.insert(candidate.substr(0, candidate.find('\t')));
    }
    // fish offers the short names of options that have a long one among the long ones.
    if (line == "runner -") candidates.erase("-");
    EXPECT_EQ(candidates, expected) << line;
  }
}

// zsh completes only inside its line editor; here zsh itself reads the generated
// function and hands its specs to a stand-in for _arguments, which checks their shape.
TEST(DocsProgramTest, ZshCompletionHasASpecForEveryOption) {
  ASSERT_TRUE(tool_installed("/usr/bin/zsh", "zsh"));
  const ProgramRun specs = run_tool(
      "/usr/bin/zsh", {"zsh", "-f", "-c",
                       "fpath=('" + kDocs + "' $fpath); _arguments() { print -rl -- \"$@\" }; "
                       "autoload -Uz _runner; _runner"});
  ASSERT_TRUE(specs.exited_with(0)) << specs.err;
  std::set<std::string> named;
  for (const std::string& spec : lines_of(specs.out)) {
    std::string rest = spec;
    if (rest.starts_with("(")) rest = rest.substr(rest.find(')') + 1);
    if (rest.starts_with("*")) rest = rest.substr(1);
    if (!rest.starts_with("-") || rest.find('[') == std::string::npos) continue;  // _arguments's own flags
    named.insert(rest.substr(0, rest.find_first_of("=+[")));
  }
  EXPECT_EQ(named, spellings("-"));
  const std::set<std::string> lines = lines_of(specs.out);
  EXPECT_TRUE(lines.contains("--color=[Configure coloring of output]:auto|always|never:(auto always never)"));
  EXPECT_TRUE(lines.contains("*--skip=[Skip tests whose names contain FILTER (this flag can be used multiple "
                             "times)]:FILTER: "));
  EXPECT_TRUE(lines.contains("(-h --help)-h[Display this message]"));
  EXPECT_TRUE(lines.contains("--logfile=[Write logs to the specified file (deprecated)]:PATH:_files"));
}
