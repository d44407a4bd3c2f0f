// A layer-built GoogleTest suite run as a user runs it, in worker processes and in one
// process: environments around the tests, matchers' failures, and recorded properties.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

// The program path and `argv[0]` carry the same base name, which the folder test below expects in
// the report's file name. Arguments keep their order after it, and each `env` entry is a
// NAME=value string.
ProgramRun run_features(std::vector<std::string> args, std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = std::string(COMPAT_PROGRAMS_DIR) + "/gtest_features_layer";
  options.argv = {"gtest_features_layer"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  return run_program(options);
}

}  // namespace

namespace {

// A run in worker processes, or in this one process.
struct Mode {
  const char* name;
  // Appended after the test's own arguments and variables by `run_in`, so a test states only what
  // it checks and a mode only how the program runs.
  std::vector<std::string> args;
  std::vector<std::string> env;
};

// One test thread in both modes keeps the order of the events fixed, which the tests comparing a
// whole log rely on. The in-process option is passed together with `-Z unstable-options` and
// UNSTABLE_BOOTSTRAP=1, as the JSON format is further down.
const Mode kModes[] = {
    {"workers", {"--test-threads", "1"}, {}},
    {"in-process", {"--test-threads", "1", "-Z", "unstable-options", "--force-run-in-process"}, {"UNSTABLE_BOOTSTRAP=1"}},
};

// Both lists are taken by value: the mode's entries are added to copies, and `kModes` stays as it
// is for the next test.
ProgramRun run_in(const Mode& mode, std::vector<std::string> args, std::vector<std::string> env) {
  args.insert(args.end(), mode.args.begin(), mode.args.end());
  env.insert(env.end(), mode.env.begin(), mode.env.end());
  return run_features(std::move(args), std::move(env));
}

}  // namespace

TEST(GtestFeaturesProgramTest, MatchersPassAndFailWithTheirExpectation) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    // The suite appends to its log, so each mode needs a fresh folder, or the second would also
    // read the first one's lines. `/` binds tighter than `+`: the path is joined first, then put
    // after the variable's name.
    const ProgramRun run = run_in(mode, {"--gtest_filter=Matchers.*"}, {"FEATURES_LOG=" + dir / "log"});
    EXPECT_TRUE(run.exited_with(101)) << run.status << run.err;
    EXPECT_NE(run.out.find("1 passed; 2 failed"), std::string::npos) << run.out;
    // The expression appears as the source spells it, then the value and the matcher's
    // description. A number is printed bare, while the string below is printed in quotes.
    EXPECT_NE(run.out.find("EXPECT_THAT(7, testing::Lt(5)) failed\n  value: 7\n  expected: is less than 5\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("ASSERT_THAT(std::string(\"abc\"), testing::StartsWith(\"x\")) failed\n"
                           "  value: \"abc\"\n  expected: starts with \"x\"\n"),
              std::string::npos)
        << run.out;
    // EXPECT_THAT goes on after failing; ASSERT_THAT leaves the test.
    const std::string log = read_file(dir / "log");
    EXPECT_NE(log.find("after a failed EXPECT_THAT\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("after a failed ASSERT_THAT"), std::string::npos) << log;
  }
}

// The expected texts show how each streamed value is written: `true` as a word, a null pointer as
// (null), 255 after `std::hex` as ff, and a copied Message with the text it held, "kept 1".
// Negating an AssertionFailure turns it into a success that keeps its message, so EXPECT_FALSE
// fails on it and still prints "negated".
TEST(GtestFeaturesProgramTest, StreamedMessagesReachTheFailures) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const ProgramRun run = run_in(mode, {"--gtest_filter=Messages.*"}, {});
    EXPECT_TRUE(run.exited_with(101)) << run.status << run.err;
    for (const char* text : {
             "EXPECT_EQ(1, 2) failed\n  values: 1 == 2\n  message: text 42 true (null) ff kept 1\n",
             "EXPECT_TRUE(testing::AssertionFailure() << \"why \" << 7) failed\n  value: false\n  why 7\n",
             "EXPECT_FALSE(!(testing::AssertionFailure() << \"negated\")) failed\n  value: true\n  negated\n",
             "ADD_FAILURE() failed\n",
         }) {
      EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
  }
}

// Each test is reported where it is written: its suite, its name, its file and line.
TEST(GtestFeaturesProgramTest, TestsAreReportedWithTheirFileAndLine) {
  const std::string source = read_file(std::string(TEST_SOURCE_DIR) + "/compat/features_gtest.cc");
  const auto line_of = [&](const std::string& text) {
    const std::size_t at = source.find(text);
    return at == std::string::npos ? 0 : 1 + std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  };
  const ProgramRun run = run_features({"-Z", "unstable-options", "--format", "json", "--gtest_filter=Quick.Four:Recorded.*"},
                                      {"UNSTABLE_BOOTSTRAP=1"});
  EXPECT_TRUE(run.exited_with(0)) << run.status << run.err;
  for (const auto& [name, definition] : {std::pair<std::string, std::string>{"Quick.Four", "TEST(Quick, Four)"},
                                         {"Recorded.Properties", "TEST_F(Recorded, Properties)"}}) {
    const std::string expected = "\"event\": \"ok\", \"name\": \"" + name +
                                 "\", \"file\": \"tests/compat/features_gtest.cc\", \"line\": " +
                                 std::to_string(line_of(definition)) + " }";
    // Tells a definition that is no longer spelled this way apart from a wrong line in the report.
    EXPECT_NE(line_of(definition), 0) << definition;
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
  }
}

TEST(GtestFeaturesProgramTest, EnvironmentIsSetUpBeforeTheFirstTestAndTornDownAfterTheLast) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    const ProgramRun run = run_in(mode, {"--gtest_filter=Matchers.Pass:Recorded.*"}, {"FEATURES_LOG=" + dir / "log"});
    EXPECT_TRUE(run.exited_with(0)) << run.status << run.out << run.err;
    // Comparing the whole log, not searching it, also shows that the environment is set up and
    // torn down once, with nothing else in between.
    EXPECT_EQ(read_file(dir / "log"),
              "environment set up\nMatchers.Pass\nRecorded.Properties\nenvironment torn down\n");
  }
}

TEST(GtestFeaturesProgramTest, FailingEnvironmentSetUpFailsEveryTestAndTheRun) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    // The suite tests only whether FAIL_ENVIRONMENT is set; its value is not read. The environment
    // notes its set-up before it fails, so that line is still in the log. Neither test's own line
    // may follow, since no body runs, yet the tear-down does.
    const ProgramRun run =
        run_in(mode, {"--gtest_filter=Matchers.Pass:Recorded.*"}, {"FEATURES_LOG=" + dir / "log", "FAIL_ENVIRONMENT=1"});
    EXPECT_TRUE(run.exited_with(101)) << run.status << run.err;
    EXPECT_NE(run.out.find("message: the environment could not be set up"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0 passed; 2 failed"), std::string::npos) << run.out;
    EXPECT_EQ(read_file(dir / "log"), "environment set up\nenvironment torn down\n");
  }
}

TEST(GtestFeaturesProgramTest, RecordedPropertiesReachTheJunitReportEscapedAndValid) {
  const std::string schema = junit_schema();
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    const std::string xml = dir / "report.xml";
    // The recorded text holds markup characters, a newline and the byte 0xFF. The newline must
    // come out as `&#10;`, because an XML parser would read a raw one in an attribute as a space.
    const ProgramRun run = run_in(mode, {"--gtest_output=xml:" + xml, "--gtest_filter=Recorded.*"}, {});
    EXPECT_TRUE(run.exited_with(0)) << run.status << run.err;
    // The environment's for the program, the suite hook's for the suite, the test's own;
    // a byte that is not UTF-8 becomes U+FFFD.
    EXPECT_NE(read_file(xml).find("<properties><property name=\"program_key\" value=\"p\"/>"
                                  "<property name=\"Recorded.suite_key\" value=\"s\"/>"
                                  "<property name=\"Recorded.Properties.text\" "
                                  "value=\"&lt;&quot;a&amp;b&quot;&gt;&#10;\xEF\xBF\xBD\"/>"
                                  "<property name=\"Recorded.Properties.count\" value=\"3\"/></properties>"
                                  "<testcase classname=\"Recorded\" name=\"Properties\""),
              std::string::npos)
        << read_file(xml);
    // With no schema to check against, only the validation is skipped; the comparison above has
    // already been made for this mode.
    if (schema.empty()) continue;
    ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
    const ProgramRun lint = run_checker("xmllint", {"xmllint", "--noout", "--schema", schema, xml});
    EXPECT_TRUE(lint.exited_with(0)) << lint.err;
  }
}

TEST(GtestFeaturesProgramTest, XmlOutputGoesToAFileOrIntoAFolderUnderTheProgramsName) {
  TempDir dir;
  const std::vector<std::string> only = {"--gtest_filter=Matchers.Pass"};
  // Runs a single test with its report sent to `where`. A trailing slash asks for a folder, where
  // the program's name gives the file's; otherwise the path is the file itself.
  const auto report_to = [&](const std::string& where) {
    std::vector<std::string> args = only;
    args.push_back("--gtest_output=xml:" + where);
    const ProgramRun run = run_features(args);
    EXPECT_TRUE(run.exited_with(0)) << where << ": " << run.status << run.err;
  };
  report_to(dir / "named.xml");
  // Folders are made as needed; a second report into a folder keeps the first.
  report_to(dir / "made/here/");
  report_to(dir / "made/here/");
  report_to(dir / "made/deeper/file.xml");
  // The two runs into made/here/ leave two files, the second with _1 added to its name.
  for (const char* file : {"named.xml", "made/here/gtest_features_layer.xml", "made/here/gtest_features_layer_1.xml",
                           "made/deeper/file.xml"}) {
    SCOPED_TRACE(file);
    EXPECT_NE(read_file(dir / file).find("<testcase classname=\"Matchers\" name=\"Pass\""), std::string::npos);
  }
}

TEST(GtestFeaturesProgramTest, QuickTestsForkOneWorkerAndSlowOnesGetASecond) {
  // Four quick tests on two threads: one worker does them all. Its start is timed, so a
  // slow moment of the machine is given a second try.
  std::size_t fewest = 0;
  // Starting from 0 lets the loop begin, and it ends at the first run with exactly one fork.
  // Counts of 2 and then 1 stop it after the second attempt.
  for (int attempt = 0; attempt < 3 && fewest != 1; ++attempt) {
    TempDir dir;
    // The fork log is appended to as well, so each attempt counts in a folder of its own.
    const ProgramRun run = run_features({"--gtest_filter=Quick.*", "--test-threads", "2"}, {"FORK_LOG=" + dir / "forks"});
    EXPECT_TRUE(run.exited_with(0)) << run.status << run.err;
    const std::size_t forks = occurrences(read_file(dir / "forks"), "fork\n");
    // The first count is assigned, since a minimum taken with the starting 0 would stay 0.
    fewest = attempt == 0 ? forks : std::min(fewest, forks);
  }
#ifndef RUNNER_SANITIZED
  // A sanitized worker can take longer than the 10 ms the first worker is given alone.
  EXPECT_EQ(fewest, 1u);
#endif
  // A test that waits for the next one: the next runs in a second worker meanwhile.
  TempDir dir;
  // The first test polls for a file that the second creates and fails after 10 seconds, so exit
  // status 0 shows that the two overlapped. Without PAIR_DIR both would return at once and prove
  // nothing.
  const ProgramRun pair = run_features({"--gtest_filter=Pair.*", "--test-threads", "2"}, {"PAIR_DIR=" + dir.path()});
  EXPECT_TRUE(pair.exited_with(0)) << pair.status << pair.out << pair.err;
}
