// Runs and listings in every format, compared byte for byte with golden files.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>

#include "support/golden.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

// Must stay above kTerminalEnv, which copies it: globals of one source file are initialised in the
// order they are defined.
const std::string kBootstrap = "UNSTABLE_BOOTSTRAP=1";
// A terminal sink from the built-in fallback entry, with colour forced on.
const std::vector<std::string> kTerminalEnv = {"TERM=no-such-terminal", "MSYSCON=mintty.exe",
                                               kBootstrap};

// One command line with its environment, and the name of the file in report/golden/ that its
// output must equal. Cases that share a golden file state that their options make no difference to
// the output.
struct Case {
  std::vector<std::string> args;
  std::vector<std::string> env;
  const char* golden;
};

// Puts the switch in front, so {"--format", "json"} becomes {"-Z", "unstable-options", "--format",
// "json"}. The callers pass kBootstrap in the environment along with it.
std::vector<std::string> unstable(std::vector<std::string> args) {
  args.insert(args.begin(), {"-Z", "unstable-options"});
  return args;
}

// Uses EXPECT throughout, so a wrong exit status does not hide the difference from the golden
// file, and the remaining cases still run.
void run_golden_case(const Case& c) {
  const ProgramRun run = run_runner(c.args, c.env);
  std::string shown;
  for (const std::string& arg : c.args) shown += " " + arg;
  EXPECT_TRUE(run.exited_with(0)) << shown << "\n" << run.err;
  EXPECT_EQ(run.err, "") << shown;
  SCOPED_TRACE(shown);
  // Elapsed time varies between runs, so it is masked before the byte comparison.
  expect_golden(mask_elapsed(run.out), std::string("report/golden/") + c.golden);
}

// Writes a JUnit report into `dir` and returns its path.
std::string junit_report(const TempDir& dir) {
  // Replaces argv as a whole, so the program name has to come first. The report lies inside dir,
  // which must outlive each use of the returned path.
  RunOptions options;
  options.argv = {"runner", "-Z", "unstable-options", "--format", "junit"};
  options.env = {kBootstrap};
  options.stdout_mode = StdoutMode::File;
  options.stdout_path = dir / "report.xml";
  EXPECT_TRUE(run_program(options).exited_with(0));
  return options.stdout_path;
}

}  // namespace

TEST(FormatGoldenTest, RunsInEveryFormat) {
  // The runner holds no tests, so filters select nothing and the output stays that of a plain run.
  const std::vector<std::string> selection = {"needle", "--skip", "hay", "--exact", "--ignored"};
  // A shuffle seed changes the human and JSON output, which have golden files of their own for
  // seed 42, but not the JUnit report, which keeps run_junit.xml.
  const Case cases[] = {
      {{}, {}, "run_human.txt"},
      {{"--format", "terse"}, {}, "run_human.txt"},
      {{"-q"}, {}, "run_human.txt"},
      {{"--show-output"}, {}, "run_human_show_output.txt"},
      {unstable({"--shuffle-seed", "42"}), {kBootstrap}, "run_human_seed_42.txt"},
      {selection, {}, "run_human.txt"},
      {{"--include-ignored", "--bench", "--test", "--test-threads", "3", "--no-capture"}, {}, "run_human.txt"},
      {unstable({"--fail-fast", "--force-run-in-process", "--exclude-should-panic", "--report-time"}),
       {kBootstrap},
       "run_human.txt"},
      {{"--color", "never"}, kTerminalEnv, "run_human.txt"},
      {unstable({"--format", "json"}), {kBootstrap}, "run_json.txt"},
      {unstable({"--format", "json", "needle", "--skip", "hay", "--exact", "--include-ignored"}),
       {kBootstrap},
       "run_json.txt"},
      {unstable({"--format", "json", "--shuffle-seed", "42"}), {kBootstrap}, "run_json_seed_42.txt"},
      {unstable({"--format", "json", "--color", "always"}), kTerminalEnv, "run_json.txt"},
      {unstable({"--format", "junit"}), {kBootstrap}, "run_junit.xml"},
      {unstable({"--format", "junit", "--shuffle", "--shuffle-seed", "42", "needle", "--ignored"}),
       {kBootstrap},
       "run_junit.xml"},
      {unstable({"--format", "junit", "--color", "always"}), kTerminalEnv, "run_junit.xml"},
  };
  for (const Case& c : cases) run_golden_case(c);
}

TEST(FormatGoldenTest, ListsInEveryFormat) {
  // With no tests to name, the terse list is empty, and -q alone means terse. An explicit --format
  // pretty wins over -q, and a list asked for as JUnit comes out as the pretty one.
  const Case cases[] = {
      {{"--list"}, {}, "list_pretty.txt"},
      {{"--list", "--format", "terse"}, {}, "empty.txt"},
      {{"--list", "-q"}, {}, "empty.txt"},
      {{"--list", "-q", "--format", "pretty"}, {}, "list_pretty.txt"},
      {{"--list", "needle", "--exact", "--skip", "x", "--ignored", "--test", "--bench"}, {}, "list_pretty.txt"},
      {{"--list", "--color", "always"}, kTerminalEnv, "list_pretty.txt"},
      {unstable({"--list", "--format", "junit"}), {kBootstrap}, "list_pretty.txt"},
      {unstable({"--list", "--format", "json"}), {kBootstrap}, "list_json.txt"},
      {unstable({"--list", "--format", "json", "--include-ignored", "--exclude-should-panic"}),
       {kBootstrap},
       "list_json.txt"},
  };
  for (const Case& c : cases) run_golden_case(c);
}

TEST(FormatProgramTest, ReportWrittenToAFile) {
  TempDir dir;
  RunOptions options;
  options.stdout_mode = StdoutMode::File;
  options.stdout_path = dir / "out.txt";
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  // The same golden file as for a captured run: writing to a regular file must not change the
  // report.
  EXPECT_EQ(mask_elapsed(read_file(options.stdout_path)), golden_text("report/golden/run_human.txt"));
}

TEST(FormatProgramTest, ShuffleWithoutSeedShowsTheWallClock) {
  // The leading newline is part of the report; the group captures the seed's digits.
  const std::regex seeded(R"(^\nrunning 0 tests \(shuffle seed: (\d+)\)\n)");
  std::vector<std::string> seeds;
  for (int i = 0; i < 2; ++i) {
    const ProgramRun run = run_runner(unstable({"--shuffle"}), {kBootstrap});
    std::smatch match;
    // Stops the test on a mismatch, since match[1] would hold no seed. The match points into
    // run.out, so the seed is copied out before run goes away at the end of the pass.
    ASSERT_TRUE(std::regex_search(run.out, match, seeded)) << run.out;
    seeds.push_back(match[1]);
  }
  // The runs follow one another, so seeds taken from the clock in nanoseconds differ; a fixed seed
  // would repeat.
  EXPECT_NE(seeds[0], seeds[1]);
  // Nanoseconds since the epoch: 19 digits until the year 2286.
  EXPECT_EQ(seeds[0].size(), 19u);
}

TEST(FormatProgramTest, JsonLinesParseAsObjects) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  TempDir dir;
  for (const std::vector<std::string>& args :
       {unstable({"--format", "json", "--shuffle-seed", "7"}), unstable({"--format", "json", "--list"})}) {
    RunOptions options;
    // Appends to the argv that RunOptions starts with, so the program name stays in front.
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.env = {kBootstrap};
    options.stdout_mode = StdoutMode::File;
    options.stdout_path = dir / "events.json";
    ASSERT_TRUE(run_program(options).exited_with(0));
    RunOptions jq;
    jq.program = "/usr/bin/jq";
    // Every line on its own must be an object; -e fails on a false or null result.
    jq.argv = {"jq", "-e", "type == \"object\"", options.stdout_path};
    const ProgramRun checked = run_program(jq);
    EXPECT_TRUE(checked.exited_with(0)) << checked.err;
    // jq prints one result for each value it reads, so this also fixes the output at exactly two
    // events, for the run and for the list.
    EXPECT_EQ(checked.out, "true\ntrue\n");
  }
}

TEST(FormatProgramTest, JunitDocumentIsValid) {
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  TempDir dir;
  RunOptions lint;
  lint.program = "/usr/bin/xmllint";
  // Selects a system-err that directly follows a system-out standing first in its testsuite.
  // xmllint fails when an XPath selects nothing, so the exit status alone checks both presence and
  // order.
  lint.argv = {"xmllint", "--noout", "--xpath",
               "/testsuites/testsuite/*[1][self::system-out]/following-sibling::*[1][self::system-err]",
               junit_report(dir)};
  EXPECT_TRUE(run_program(lint).exited_with(0));
}

TEST(FormatProgramTest, JunitDocumentMatchesTheSchema) {
  // The schema lives in shared/ beside the checkout, which a clone may lack.
  const std::string schema = junit_schema();
  // Comes before the check for xmllint, so a clone without the schema skips the test whether or
  // not the tool is installed.
  if (schema.empty()) GTEST_SKIP() << "no JUnit schema in shared/schemas beside the checkout";
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  TempDir dir;
  RunOptions lint;
  lint.program = "/usr/bin/xmllint";
  lint.argv = {"xmllint", "--noout", "--schema", schema, junit_report(dir)};
  const ProgramRun validated = run_program(lint);
  EXPECT_TRUE(validated.exited_with(0)) << validated.err;
}

TEST(FormatProgramTest, LogFileIsCreatedEmptyOrTruncated) {
  TempDir dir;
  // Starts with content, so the empty file found at the end shows that it was truncated.
  const std::string existing = dir.write("existing.log", "old content\n");
  const std::string fresh = dir / "fresh.log";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--logfile", existing},
        std::vector<std::string>{"--logfile", fresh, "--list"},
        unstable({"--logfile", existing, "--format", "json"})}) {
    const ProgramRun run = run_runner(args, {kBootstrap});
    EXPECT_TRUE(run.exited_with(0)) << run.err;
    // The warning ends without a newline, so whatever is written to stderr next continues its
    // line.
    EXPECT_EQ(run.err, "warning: `--logfile` is deprecated");
    EXPECT_FALSE(run.out.empty());
  }
  // Each run wrote to stdout, yet both log files are empty: the option creates or truncates the
  // file and puts nothing in it.
  EXPECT_EQ(read_file(existing), "");
  EXPECT_EQ(read_file(fresh), "");
  struct stat info {};
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  // umask can only be read by setting it, so it is cleared for a moment and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The file is asked for with mode 0666 and the umask takes bits away: 022 leaves 0644.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(FormatProgramTest, LogFileThatCannotBeCreatedFailsBeforeAnyOutput) {
  TempDir dir;
  const std::string missing = dir / "no-such-dir/x.log";
  // One path lies in a directory that does not exist, the other is itself a directory, so opening
  // fails with error 2 and error 21.
  const std::pair<std::string, std::string> cases[] = {
      {missing, "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"},
      {dir.path(), "Os { code: 21, kind: IsADirectory, message: \"Is a directory\" }"},
  };
  for (const auto& [path, error] : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--logfile", path}, std::vector<std::string>{"--list", "--logfile", path},
          unstable({"--logfile", path, "--format", "junit"})}) {
      const ProgramRun run = run_runner(args, {kBootstrap});
      EXPECT_TRUE(run.exited_with(101));
      // Even the list and the JUnit header are absent, so the log file is opened before the first
      // byte of the report.
      EXPECT_EQ(run.out, "");
      // The message speaks of listing even when tests were to be run; all three invocations share
      // it.
      EXPECT_EQ(run.err, "warning: `--logfile` is deprecated"
                         "error: io error when listing tests: " + error + "\n");
    }
  }
}

TEST(FormatProgramTest, UnwritableOutputFailsEveryFormat) {
  const std::string broken =
      "error: io error when listing tests: Os { code: 32, kind: BrokenPipe, message: \"Broken pipe\" }\n";
  const std::string full =
      "error: io error when listing tests: Os { code: 28, kind: StorageFull, message: \"No space left on device\" }\n";
  const std::vector<std::vector<std::string>> invocations = {
      {"--list"}, {"-q"}, unstable({"--format", "json"}), unstable({"--format", "json", "--list"}),
      unstable({"--format", "junit"})};
  for (const auto& args : invocations) {
    for (const auto& [mode, message] : {std::pair{StdoutMode::BrokenPipe, broken},
                                        std::pair{StdoutMode::DevFull, full}}) {
      RunOptions options;
      options.argv.insert(options.argv.end(), args.begin(), args.end());
      options.env = {kBootstrap};
      options.stdout_mode = mode;
      const ProgramRun run = run_program(options);
      // Writing to a broken pipe raises SIGPIPE, which ends a process by default. The runner has
      // to survive it, see error 32 from the write and exit with 101 of its own accord.
      EXPECT_EQ(run.signal, 0);
      EXPECT_TRUE(run.exited_with(101)) << args.back();
      EXPECT_EQ(run.err, message) << args.back();
    }
  }
}
