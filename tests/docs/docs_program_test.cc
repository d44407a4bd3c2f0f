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

// `argv` starts with the program's own name, apart from the path in `program`. MANWIDTH sets the
// width at which man lays out the page, which the search for entry headings depends on, and HOME
// names no real home, whose startup files could change what a shell answers.
ProgramRun run_tool(const std::string& program, std::vector<std::string> argv) {
  RunOptions options;
  options.program = program;
  options.argv = std::move(argv);
  options.env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "MANWIDTH=80", "HOME=/nonexistent"};
  return run_program(options);
}

// A set drops order and repeats, so comparisons ask only which lines came out. Empty text gives an
// empty set, as getline fails at once, and the cases that expect no candidates rely on that.
std::set<std::string> lines_of(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// Every name of every option the help shows, "-h" and "--help" alike, that starts with
// `start`.
std::set<std::string> spellings(const std::string& start) {
  // A missing short or long name becomes an empty string and is left out. A start of "--" keeps
  // only long names, while "-" keeps both kinds, since "--help" starts with "-" too.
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

// With -l, man reads the file given instead of searching its installed pages. Warnings about the
// page's markup come out on standard error, so that stream has to stay empty.
TEST(DocsProgramTest, ManPageRendersWithoutWarningsAndShowsEveryOption) {
  ASSERT_TRUE(tool_installed("/usr/bin/man", "man-db"));
  const ProgramRun shown = run_tool("/usr/bin/man", {"man", "-l", "--warnings", kDocs + "/runner.1"});
  EXPECT_TRUE(shown.exited_with(0)) << shown.err;
  EXPECT_EQ(shown.err, "");
  EXPECT_TRUE(shown.out.starts_with("RUNNER(1)")) << shown.out;
  for (const std::string& name : spellings("-")) {
    // A name heads an entry if it opens a line after the seven-space indent or ends one after a
    // comma. In "-h, --help" the first form finds "-h" and the second "--help"; a mention in
    // running text fits neither unless it falls at such a place.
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
  // Each case holds the words as bash splits them, the last being the one under the cursor. Bash
  // breaks words at "=", so `--color=al` arrives as "--color", "=", "al". The log directory holds
  // one file, which makes the path completion predictable.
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
    // The quotes keep an empty last word as an array element. Without them {"runner", "--color",
    // ""} would give two elements while COMP_CWORD, 3 - 1 = 2, points at a third.
    for (const std::string& word : words) call += "'" + word + "' ";
    // The completion function is called directly, with the variables bash would set for it, and
    // its answers are read from COMPREPLY. A loop over no replies prints nothing and returns 0, so
    // a case without candidates still passes the exit check.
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
  // Here a case is the whole command line with the cursor at its end, so a trailing space starts a
  // new, empty word. After "--format=" fish gives the full token back, not just the value.
  const std::pair<std::string, std::set<std::string>> cases[] = {
      {"runner --", spellings("--")},
      {"runner -", spellings("-")},
      {"runner --color ", {"auto", "always", "never"}},
      {"runner --format=", {"--format=pretty", "--format=terse", "--format=json", "--format=junit"}},
      {"runner -Z ", {"unstable-options"}},
      // A test program of another name, registered as the README says.
      {"my_tests --format=", {"--format=pretty", "--format=terse", "--format=json", "--format=junit"}},
  };
  for (const auto& [line, expected] : cases) {
    const ProgramRun completed =
        run_tool("/usr/bin/fish", {"fish", "--no-config", "-c",
                                   "source '" + kDocs + "/runner.fish'; complete -c my_tests --wraps runner; "
                                   "complete --do-complete='" + line + "'"});
    EXPECT_TRUE(completed.exited_with(0)) << completed.err;
    std::set<std::string> candidates;
    for (const std::string& candidate : lines_of(completed.out)) {
      // fish puts a tab and a description after a candidate. Without a tab, find gives npos and
      // substr keeps the whole line.
      candidates.insert(candidate.substr(0, candidate.find('\t')));
    }
    // fish offers the short names of options that have a long one among the long ones.
    if (line == "runner -") candidates.erase("-");
    EXPECT_EQ(candidates, expected) << line;
  }
}

TEST(DocsProgramTest, ZshCompletesEveryOptionAndItsValues) {
  ASSERT_TRUE(tool_installed("/usr/bin/zsh", "zsh"));
  const std::pair<std::string, std::set<std::string>> cases[] = {
      {"runner -", spellings("-")},
      {"runner --co", {"--color"}},
      {"runner --color ", {"auto", "always", "never"}},
      {"runner --format=j", {"json", "junit"}},
      {"runner -Z ", {"unstable-options"}},
      // A flag is offered once; --skip as often as it is given.
      {"runner --list --li", {}},
      {"runner --skip a --sk", {"--skip"}},
      // A test program of another name, registered (zsh_complete.zsh) as the README says,
      // run by its path; one not registered gets nothing.
      {"./build/my_tests --co", {"--color"}},
      {"other_tests --co", {}},
  };
  // One zsh answers the whole table: the script receives the docs directory, the file for its
  // answers, then one argument per command line, and the answers are read back in that same order.
  TempDir dir;
  const std::string out = dir / "candidates";
  std::vector<std::string> argv = {"zsh", "-f", TEST_SOURCE_DIR "/docs/zsh_complete.zsh", kDocs, out};
  for (const auto& [line, expected] : cases) argv.push_back(line);
  const ProgramRun completed = run_tool("/usr/bin/zsh", argv);
  ASSERT_TRUE(completed.exited_with(0)) << completed.out << completed.err << read_file(out);
  std::istringstream candidates_in(read_file(out));
  for (const auto& [line, expected] : cases) {
    std::set<std::string> candidates;
    // Each case's candidates end at an "<end>" line, which this loop consumes, leaving the stream
    // at the next case's first candidate. A missing marker would shift the answers of the cases
    // after it.
    for (std::string candidate; std::getline(candidates_in, candidate) && candidate != "<end>";) {
      if (!candidate.empty()) candidates.insert(candidate);
    }
    EXPECT_EQ(candidates, expected) << line;
  }
}
