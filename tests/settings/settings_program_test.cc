/*
 * Runs the real program with chosen arguments and variables, and compares its exit status,
 * standard output and standard error. run_as starts it, and fatal_report_message cuts a
 * fatal-error report down to its message. A refused command line and a fatal error both exit with
 * 101, so only the text on standard error tells them apart: a line starting with "error: " or a
 * whole report. Tests that involve files use a temporary directory, where the text "<missing>"
 * from read_file shows that a file was not created.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string kHelp = read_file(TEST_SOURCE_DIR "/settings/help.golden");

// Runs the program as "./runner" followed by `args`.
ProgramRun run_as(std::vector<std::string> args, std::vector<std::string> env = {},
                  StdoutMode mode = StdoutMode::Pipe) {
  // The name given here appears in the usage line, so it has to stay the one in the golden help
  // text.
  RunOptions options;
  options.argv = {"./runner"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  options.stdout_mode = mode;
  return run_program(options);
}

// The message of the one fatal-error report that makes up `err`, raised somewhere in the
// settings code; or a description of what `err` holds instead.
std::string fatal_report_message(const std::string& err) {
  // The thread number and the source position vary, so they are matched by pattern only. A dot
  // does not match a line end, which limits the message to one line.
  static const std::regex report(
      "\nthread 'main' \\([0-9]+\\) panicked at src/settings/[a-z_]+\\.cc:[0-9]+:[0-9]+:\n"
      "(.*)\n"
      "note: run with `RUNNER_BACKTRACE=1` environment variable to display a backtrace\n");
  std::smatch match;
  // The whole of `err` has to match, so extra text before or after the report is also caught.
  // Returning a description instead of failing here lets the caller's comparison print what was
  // really written.
  if (!std::regex_match(err, match, report)) return "<not a fatal report> " + err;
  return match[1];
}

}  // namespace

TEST(SettingsProgramTest, HelpMatchesTheGoldenText) {
  // read_file gives a text even when the file is absent, so without this check a missing golden
  // file would show up as a mismatch in each run below.
  ASSERT_TRUE(kHelp.starts_with("Usage: ./runner [OPTIONS]"));
  // Help wins over a bad color and over --shuffle without the unstable gate. After "--" the
  // argument -x is a plain filter and not an unknown option.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"-h"},
                                             {"--h"},
                                             {"foo", "-h", "--", "-x"},
                                             {"-h", "--color=purple"},
                                             {"-h", "--shuffle"}}) {
    const ProgramRun run = run_as(args);
    EXPECT_TRUE(run.exited_with(0)) << args[0] << ": " << run.err;
    EXPECT_EQ(run.out, kHelp) << args[0];
    EXPECT_EQ(run.err, "") << args[0];
  }
}

// The same value ends an ordinary run with a fatal error; help is written before the variable
// matters.
TEST(SettingsProgramTest, HelpIgnoresAMalformedThreadCount) {
  const ProgramRun run = run_as({"--help"}, {"TEST_THREADS=0"});
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.out, kHelp);
}

TEST(SettingsProgramTest, RejectedCommandLines) {
  // In the third row the unknown option stands before the repeated one and is the one reported.
  // The shuffle row shows that the gated flag named need not be the first one on the command line.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-h", "--bogus"}, "error: Unrecognized option: 'bogus'\n"},
      {{"-h", "-h"}, "error: Option 'help' given more than once\n"},
      {{"--bogus", "--list", "--list"}, "error: Unrecognized option: 'bogus'\n"},
      {{"--skip"}, "error: Argument to option 'skip' missing\n"},
      {{"--shuffle", "--fail-fast"},
       "error: The \"fail-fast\" flag is only accepted on the nightly compiler with -Z "
       "unstable-options\n"},
      {{"--format", "json"},
       "error: The \"json\" format is only accepted on the nightly compiler with -Z "
       "unstable-options\n"},
      {{"-Z", "unstable-options"},
       "error: the option `Z` is only accepted on the nightly compiler\n"},
      {{"--test-threads", "-1"},
       "error: argument for --test-threads must be a number > 0 (error: invalid digit found in "
       "string)\n"},
  };
  for (const auto& [args, expected] : cases) {
    const ProgramRun run = run_as(args);
    EXPECT_TRUE(run.exited_with(101)) << args[0];
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(run.out, "") << args[0];
  }
}

TEST(SettingsProgramTest, InvalidUtf8VariablesCountAsUnset) {
  const ProgramRun gated = run_as({"-Z", "unstable-options"}, {"UNSTABLE_BOOTSTRAP=\xff"});
  EXPECT_TRUE(gated.exited_with(101));
  EXPECT_EQ(gated.err, "error: the option `Z` is only accepted on the nightly compiler\n");

  // The byte begins a two-byte UTF-8 sequence that is never completed, so the value is invalid and
  // the default thread count applies.
  const ProgramRun threads = run_as({}, {"TEST_THREADS=\xc3"});
  EXPECT_TRUE(threads.exited_with(0)) << threads.err;
  EXPECT_EQ(threads.err, "");
  // Two runs take different times, so the elapsed time is masked before their outputs are
  // compared.
  EXPECT_EQ(mask_elapsed(threads.out), mask_elapsed(run_as({}).out));
}

TEST(SettingsProgramTest, MalformedThreadCountFailsARunBeforeAnyOutput) {
  for (const std::string value : {"0", "abc", ""}) {
    const ProgramRun run = run_as({}, {"TEST_THREADS=" + value});
    EXPECT_TRUE(run.exited_with(101)) << value;
    EXPECT_EQ(run.out, "") << value;
    EXPECT_EQ(fatal_report_message(run.err),
              "TEST_THREADS is `" + value + "`, should be a positive integer.");
  }
  // A listing does not need the thread count and succeeds with the same output as without the
  // variable. In the last check --test-threads takes the place of the variable, so its bad value
  // does no harm either.
  const ProgramRun listed = run_as({"--list"}, {"TEST_THREADS=abc"});
  EXPECT_TRUE(listed.exited_with(0)) << listed.err;
  EXPECT_EQ(listed.out, run_as({"--list"}).out);
  EXPECT_TRUE(run_as({"--test-threads", "2"}, {"TEST_THREADS=abc"}).exited_with(0));
}

TEST(SettingsProgramTest, MalformedVariablesEndValidationWithAFatalError) {
  // In the second row both variables are malformed and TEST_TIME_UNIT, which is read first, is
  // reported. Numbers are not trimmed: in "= 5,10" the blank belongs to the first number, hence
  // the two blanks before 5 in the message.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"TEST_SHUFFLE_SEED=abc"}, "TEST_SHUFFLE_SEED is `abc`, should be a number."},
      {{"TEST_TIME_UNIT=500", "TEST_TIME_INTEGRATION=x"},
       "Duration variable TEST_TIME_UNIT expected to have 2 numbers separated by comma, but got "
       "500"},
      {{"TEST_TIME_DOCTEST= 5,10"},
       "Duration value in variable TEST_TIME_DOCTEST is expected to be a number, but got  5"},
  };
  // Each row is copied, because the loop adds the variable that opens the unstable gate to `env`
  // and `cases` is const.
  for (auto [env, message] : cases) {
    env.push_back("UNSTABLE_BOOTSTRAP=");
    TempDir dir;
    // --logfile is given so that the checks below can prove the order: the fatal error comes
    // before the deprecation warning and before the log file is created.
    const ProgramRun run =
        run_as({"-Z", "unstable-options", "--report-time", "--logfile", dir / "log.txt"}, env);
    EXPECT_TRUE(run.exited_with(101));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(fatal_report_message(run.err), message);  // and no logfile warning
    EXPECT_EQ(read_file(dir / "log.txt"), "<missing>");
  }
}

TEST(SettingsProgramTest, LogfileWarningHasNoLineEnd) {
  TempDir dir;
  const std::string log = dir / "log.txt";
  const ProgramRun run = run_as({"--logfile", log, "--list"});
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  // An exact comparison, so a line end after the warning would fail. Whatever the program writes
  // to standard error next follows directly on the same line.
  EXPECT_EQ(run.err, "warning: `--logfile` is deprecated");
  EXPECT_EQ(run.out, run_as({"--list"}).out);
  // A listing creates the log file but writes nothing into it.
  EXPECT_EQ(read_file(log), "");

  // A refused command line ends before both the warning and the creation of the log file.
  const ProgramRun rejected = run_as({"--logfile", dir / "other.txt", "--color=purple"});
  EXPECT_TRUE(rejected.exited_with(101));
  EXPECT_EQ(rejected.err,
            "error: argument for --color must be auto, always, or never (was purple)\n");
  EXPECT_EQ(read_file(dir / "other.txt"), "<missing>");
}

TEST(SettingsProgramTest, HelpThatCannotBeWrittenIsFatal) {
  // Writing to a full device fails with error 28, no space left. The check stops before the
  // system's own message text and so does not depend on its wording.
  const ProgramRun full = run_as({"--help"}, {}, StdoutMode::DevFull);
  EXPECT_TRUE(full.exited_with(101));
  EXPECT_TRUE(fatal_report_message(full.err).starts_with(
      "failed printing to stdout: Os { code: 28, kind: StorageFull"))
      << full.err;

  // A closed standard output is /dev/null by the time help is written.
  EXPECT_TRUE(run_as({"--help"}, {}, StdoutMode::Closed).exited_with(0));
}

// Starts the program without even its own name as an argument; it has to run with the defaults and
// not fail.
TEST(SettingsProgramTest, EmptyArgumentVectorRuns) {
  RunOptions options;
  options.empty_argv = true;
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_TRUE(run.out.starts_with("\nrunning 0 tests\n")) << run.out;
}

// The run's variables are read in a fixed order and the first bad one decides: a bad
// command line before any variable, the shard before the thread count, then the files a
// run creates (XML report, shard status, premature-exit marker, log) in that order. A
// listing reads none of them.
TEST(SettingsProgramTest, RunVariablesFailInTheirOrder) {
  TempDir dir;
  const std::string shard = "TEST_TOTAL_SHARDS=two", index = "TEST_SHARD_INDEX=0", threads = "TEST_THREADS=0";
  const std::string unopenable = "XML_OUTPUT_FILE=" + dir.path();  // a directory
  // The slash binds tighter than the plus, so the path is built first and then appended to the
  // variable's name.
  const std::string status = "TEST_SHARD_STATUS_FILE=" + dir / "status";
  const std::string marker = "TEST_PREMATURE_EXIT_FILE=" + dir / "marker";
  // It has no line end, so the expected texts below join the next message straight onto it.
  const std::string warning = "warning: `--logfile` is deprecated";
  const std::string io_error = "error: io error when listing tests: ";
  const std::string not_found = "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }\n";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string fatal;  // the fatal report's message after the warning; empty: `err`
    std::string err;
  };
  // Each row gets past the failure of an earlier one. The first row has no warning, as the command
  // line is refused before it. --test-threads 1 keeps the bad thread variable unread, so the XML
  // path fails next with code 21. In the fifth row the status file's directory does not exist,
  // giving code 2; had the marker been opened first, its path, a directory, would have given
  // another error.
  const Case cases[] = {
      {{"--bogus"}, {shard, index, threads, status, marker}, "", "error: Unrecognized option: 'bogus'\n"},
      {{}, {shard, index, threads, unopenable, status, marker},
       "TEST_TOTAL_SHARDS is `two`, should be a positive integer.", ""},
      {{}, {threads, unopenable, status, marker, "RUNNER_TAGS=!x", "TESTBRIDGE_TEST_ONLY=x"},
       "TEST_THREADS is `0`, should be a positive integer.", ""},
      {{"--test-threads", "1"}, {threads, unopenable, status, marker}, "",
       warning + io_error + "Os { code: 21, kind: IsADirectory, message: \"Is a directory\" }\n"},
      {{}, {"TEST_SHARD_STATUS_FILE=" + dir / "none/status", "TEST_PREMATURE_EXIT_FILE=" + dir.path()}, "",
       warning + io_error + not_found},
      {{}, {status, "TEST_PREMATURE_EXIT_FILE=" + dir / "none/marker"}, "",
       warning + io_error + not_found},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Each row asks for a log file as well. It is the last file to be created, so it must be
    // missing after every one of these failures.
    args.insert(args.end(), {"--logfile", dir / "log.txt"});
    const ProgramRun run = run_as(args, c.env);
    // Names the row by its first variable and first argument. Taking the front of `env` requires
    // each row to set at least one variable.
    const std::string where = c.env.front() + (c.args.empty() ? "" : " " + c.args.front());
    EXPECT_TRUE(run.exited_with(101)) << where;
    EXPECT_EQ(run.out, "") << where;
    if (c.fatal.empty()) {
      EXPECT_EQ(run.err, c.err) << where;
    } else {
      // Has to end the test on failure, since substr below throws when `err` is shorter than the
      // warning.
      ASSERT_TRUE(run.err.starts_with(warning)) << where << ": " << run.err;
      EXPECT_EQ(fatal_report_message(run.err.substr(warning.size())), c.fatal) << where;
    }
    // Nothing after the failure was created, except the status file before the marker.
    const bool status_made = c.env.front() == status;
    EXPECT_EQ(read_file(dir / "status") != "<missing>", status_made) << where;
    EXPECT_EQ(read_file(dir / "marker"), "<missing>") << where;
    EXPECT_EQ(read_file(dir / "log.txt"), "<missing>") << where;
    ::unlink((dir / "status").c_str());
  }
  // Malformed numbers, a directory as the XML path and a marker in a directory that does not exist
  // all leave a listing unaffected.
  const ProgramRun listed = run_as({"--list"}, {shard, index, threads, unopenable, "TEST_PREMATURE_EXIT_FILE=" + dir / "none/marker"});
  EXPECT_TRUE(listed.exited_with(0)) << listed.err;
  EXPECT_EQ(listed.out, run_as({"--list"}).out);
}
