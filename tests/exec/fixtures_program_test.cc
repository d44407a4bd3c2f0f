// Test programs built on the harness, run from outside: hostile names and output in
// every format, threads, exceptions, floods, fatal endings and broken output.

#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>

#include "support/run_program.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

const std::string kFixtures = FIXTURE_DIR;

// Runs one fixture program with its own name as argv[0], followed by args. The caller's
// environment entries come first and UNSTABLE_BOOTSTRAP=1 is added to them, which goes with the -Z
// unstable-options that many of these runs pass.
ProgramRun run_fixture(const std::string& name, std::vector<std::string> args,
                       std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = kFixtures + "/" + name;
  options.argv = {name};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  options.env.push_back("UNSTABLE_BOOTSTRAP=1");
  return run_program(options);
}

}  // namespace

TEST(HostileOutputTest, EveryJsonLineParses) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--format", "json"}, std::vector<std::string>{"--format", "json", "--show-output"},
        std::vector<std::string>{"--format", "json", "--list"},
        std::vector<std::string>{"--format", "json", "--report-time", "--include-ignored"}}) {
    std::vector<std::string> all = {"-Z", "unstable-options"};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = run_fixture("hostile_tests", all);
    ASSERT_EQ(run.err, "");
    const std::string events = dir.write("events.json", run.out);
    // Each line on its own must be an object; -e fails on false or null.
    const ProgramRun checked = run_checker("jq", {"jq", "-e", "type == \"object\"", events});
    EXPECT_TRUE(checked.exited_with(0)) << checked.err;
    // Under -e the exit status of jq follows its last output alone, so the count is what covers
    // the earlier lines. It also ties values to lines: two objects on one line would give more
    // trues than line breaks, and an object spread over two lines would give fewer.
    EXPECT_EQ(occurrences(checked.out, "true\n"), occurrences(run.out, "\n"));
  }
}

TEST(HostileOutputTest, JsonKeepsNamesAndOutputReadable) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  TempDir dir;
  const ProgramRun run =
      run_fixture("hostile_tests", {"--test-threads", "1", "-Z", "unstable-options", "--format", "json"});
  const std::string events = dir.write("events.json", run.out);
  // With -r the names come out unescaped, so the line break, tab and escape character are compared
  // as the bytes a JSON reader would get. The filter on type keeps out failed events that are not
  // about a single test.
  const ProgramRun names = run_checker(
      "jq", {"jq", "-r", "select(.type == \"test\" and .event == \"failed\") | .name", events});
  // Invalid bytes read back as U+FFFD, everything else exactly.
  EXPECT_EQ(names.out, "control::line\nbreak\ttab\x1b[0m\nmarkup::<b>bold</b> & ]]> end\n");
  // -j prints the string raw and adds no line break, which leaves the captured output exactly as
  // decoded.
  const ProgramRun message = run_checker(
      "jq", {"jq", "-j", "select(.name == \"markup::<b>bold</b> & ]]> end\" and .event == \"failed\") | .stdout",
             events});
  // The NUL is joined on as a one-character std::string because a literal converted from a char
  // pointer would end there. Each EF BF BD is U+FFFD in UTF-8, so two replacements are expected
  // after bad. Only the beginning is compared.
  EXPECT_TRUE(message.out.starts_with("\"quoted\" <tag attr='x'> & ]]> \x1b[31mred\x1b[0m tab\tcr\rnul" +
                                      std::string(1, '\0') + " bell\x07 bad\xEF\xBF\xBD\xEF\xBF\xBD cut"))
      << message.out;
}

TEST(HostileOutputTest, JunitDocumentIsValid) {
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  TempDir dir;
  const ProgramRun run =
      run_fixture("hostile_tests", {"--test-threads", "1", "-Z", "unstable-options", "--format", "junit"});
  EXPECT_TRUE(run.exited_with(101));
  const std::string report = dir.write("report.xml", run.out);
  // Run for its exit status first, so that a document that does not parse fails with the message
  // of xmllint and not just with a wrong count below.
  const ProgramRun parsed =
      run_checker("xmllint", {"xmllint", "--noout", "--xpath", "count(//testcase)", report});
  EXPECT_TRUE(parsed.exited_with(0)) << parsed.err;
  const ProgramRun cases = run_checker("xmllint", {"xmllint", "--xpath", "count(//testcase)", report});
  EXPECT_EQ(cases.out, "6\n") << cases.err;
  const ProgramRun names = run_checker(
      "xmllint", {"xmllint", "--xpath", "string(//testcase[failure][1]/@name)", report});
  // XML 1.0 has no way to hold an escape character, so U+FFFD takes its place. The line break and
  // tab survive only when written as character references, since a parser turns raw ones in an
  // attribute into spaces. The final line break is added by xmllint.
  EXPECT_EQ(names.out, "line\nbreak\ttab\xEF\xBF\xBD[0m\n");
}

TEST(HostileOutputTest, JunitDocumentMatchesTheSchema) {
  const std::string schema = junit_schema();
  // The schema is not part of the checkout, so its absence skips the test; a missing xmllint, on
  // the other hand, fails it.
  if (schema.empty()) GTEST_SKIP() << "no JUnit schema in shared/schemas beside the checkout";
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  TempDir dir;
  const std::string report =
      dir.write("report.xml", run_fixture("hostile_tests", {"-Z", "unstable-options", "--format", "junit"}).out);
  const ProgramRun validated = run_checker("xmllint", {"xmllint", "--noout", "--schema", schema, report});
  EXPECT_TRUE(validated.exited_with(0)) << validated.err;
}

TEST(HostileOutputTest, PeopleSeeNamesWithoutRawControlCharacters) {
  const ProgramRun run = run_fixture("hostile_tests", {"--test-threads", "1"});
  EXPECT_TRUE(run.exited_with(101));
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\ntest control::line\\nbreak\\ttab\\u\{1b\}\[0m +\.\.\. FAILED\n)")))
      << run.out;
  // The same escaped form is needed where the name stands alone on an indented line, apart from
  // its result line.
  EXPECT_NE(run.out.find("    control::line\\nbreak\\ttab\\u{1b}[0m\n"), std::string::npos);
  // The captured output itself is shown as the test wrote it.
  EXPECT_NE(run.out.find("\x1b[31mred"), std::string::npos);
}

TEST(ThreadsAndExceptionsTest, FailuresAreTheirTestsOwn) {
  // The same fixture has to give the same verdicts and texts on one thread and on three, in worker
  // processes and in-process. Element 1 must stay the thread count and only the in-process modes
  // may be longer than two elements, because the label built from each mode relies on both.
  const std::vector<std::string> modes[] = {
      {"--test-threads", "1"},
      {"--test-threads", "3"},
      {"--test-threads", "1", "-Z", "unstable-options", "--force-run-in-process"},
      {"--test-threads", "3", "-Z", "unstable-options", "--force-run-in-process"},
  };
  for (const std::vector<std::string>& mode : modes) {
    const std::string shown = mode[1] + (mode.size() > 2 ? " in-process" : "");
    const ProgramRun run = run_fixture("thread_tests", mode);
    EXPECT_TRUE(run.exited_with(101)) << shown << "\n" << run.err;
    EXPECT_EQ(run.err, "") << shown;
    // These texts contain line numbers of thread_tests.cc, so moving code there means changing
    // them here. In the last entry, ordinary C++ comparison with a 32-bit unsigned operand would
    // convert -1 to 4294967295 and find the two equal; the expected failure shows that CHECK
    // compares the mathematical values.
    const std::pair<const char*, const char*> expected[] = {
        {"threads::check_fails_on_a_started_thread", "from the started thread\n"
                                                     "tests/exec/fixtures/thread_tests.cc:22: CHECK(1 + 1 == 3) failed\n"
                                                     "  values: 2 == 3\n"},
        // A failed requirement ends the thread it ran on, and only that thread.
        {"threads::require_on_a_started_thread_ends_that_thread",
         "tests/exec/fixtures/thread_tests.cc:48: REQUIRE(1 == 2) failed\n  values: 1 == 2\n"
         "the test goes on after the join\n"},
        {"threads::require_on_a_pthread_ends_that_thread",
         "tests/exec/fixtures/thread_tests.cc:60: REQUIRE(2 + 2 == 5) failed\n  values: 4 == 5\n"},
        {"exceptions::not_derived_from_std_exception",
         "test threw an exception of type (anonymous namespace)::NotAnException\n"},
        {"exceptions::int", "test threw an exception of type int\n"},
        {"checks::mixed_signedness", "CHECK(-1 == big) failed\n  values: -1 == 4294967295\n"},
    };
    for (const auto& [name, output] : expected) {
      EXPECT_NE(run.out.find(std::string("---- ") + name + " output ----\n"), std::string::npos) << shown << name;
      EXPECT_NE(run.out.find(output), std::string::npos) << shown << name << "\n" << run.out;
    }
    EXPECT_EQ(run.out.find("not reached"), std::string::npos) << shown;
    EXPECT_NE(run.out.find("test threads::async_output_is_captured"), std::string::npos) << shown;
    EXPECT_EQ(run.out.find("from std::async"), std::string::npos) << shown << ": passing output is not shown";
    // The totals are the same in all four modes, so a test added to the fixture changes this line
    // once for all of them.
    EXPECT_NE(run.out.find("2 passed; 10 failed"), std::string::npos) << shown << run.out;
  }
}

TEST(ThreadsAndExceptionsTest, APartialLineStaysBeforeTheCheckThatFollowsIt) {
  // The check's report starts a line of its own, in worker processes and in-process alike.
  for (const char* mode : {"", "--force-run-in-process"}) {
    // Without --exact the last argument selects by part of a name, which is how it reaches
    // partial_line_then_a_check.
    std::vector<std::string> args = {"-Z", "unstable-options", "output::partial_line"};
    // The empty mode stands for worker processes and is left out, as it would otherwise reach the
    // program as an empty argument.
    if (*mode != '\0') args.push_back(mode);
    const ProgramRun run = run_fixture("thread_tests", args);
    // The test's own text has no line break after partial; the expected one comes before the
    // report, and what the test writes next follows the values line directly.
    EXPECT_NE(run.out.find("---- output::partial_line_then_a_check output ----\n"
                           "partial\ntests/exec/fixtures/thread_tests.cc:70: CHECK(1 == 2) failed\n"
                           "  values: 1 == 2\n and the rest\n"),
              std::string::npos)
        << mode << "\n" << run.out;
  }
}

TEST(ThreadsAndExceptionsTest, AReportInAFileTheTestMadeStandardErrorIsTheReportAlone) {
  const ProgramRun run = run_fixture("thread_tests", {"redirected::stderr_then_a_check"});
  // The square brackets enclose what the file held. A line break put ahead of the report to finish
  // the partial line would show up right after the opening bracket.
  EXPECT_NE(run.out.find("---- redirected::stderr_then_a_check output ----\n"
                         "partial\n[tests/exec/fixtures/thread_tests.cc:103: CHECK(1 == 2) failed\n"
                         "  values: 1 == 2\n]\n"),
            std::string::npos)
      << run.out;
}

TEST(ThreadsAndExceptionsTest, MachineFormatsCarryEveryFailedCheck) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  // Both failures are joined by one line break with none at the end. The JSON message must equal
  // this exactly, while the JUnit comparison adds the line break that xmllint prints after a
  // string.
  const std::string both = "tests/exec/fixtures/thread_tests.cc:87: CHECK(1 + 1 == 3) failed\n  values: 2 == 3\n"
                           "tests/exec/fixtures/thread_tests.cc:89: CHECK(2 * 2 == 5) failed\n  values: 4 == 5";
  TempDir dir;
  for (const char* in_process : {"", "--force-run-in-process"}) {
    std::vector<std::string> args = {"-Z", "unstable-options", "--exact", "checks::two_failures"};
    if (*in_process != '\0') args.push_back(in_process);
    // The format goes last so that the JUnit run below can reuse args by replacing the final
    // element alone.
    args.insert(args.end(), {"--format", "json"});
    const std::string events = dir.write("events.json", run_fixture("thread_tests", args).out);
    // Filtering on the test type as well as the event keeps a failed event for the whole run from
    // adding its own message to the output.
    const ProgramRun message =
        run_checker("jq", {"jq", "-j", "select(.event == \"failed\" and .type == \"test\") | .message", events});
    EXPECT_EQ(message.out, both) << in_process;
    args.back() = "junit";
    const std::string report = dir.write("report.xml", run_fixture("thread_tests", args).out);
    const ProgramRun failure = run_checker("xmllint", {"xmllint", "--xpath", "string(//failure)", report});
    EXPECT_EQ(failure.out, both + "\n") << in_process;
  }
}

TEST(FatalEndingsTest, TerminateDuringUnwindingNamesTheTest) {
  // One text serves both halves: it is all of standard error when the run is in-process, and part
  // of the test's captured output when a worker process ran it.
  const std::string report =
      "\ntest unwinding::destructor_throws ended the process: std::terminate was called while an "
      "exception of type std::runtime_error was active: thrown from a destructor\n"
      "fatal runtime error: aborting\n";
  // In-process, the whole run ends with the test.
  const ProgramRun alone = run_fixture("unwind_tests", {"-Z", "unstable-options", "--force-run-in-process"});
  // In-process nothing is left to report a result, so the program itself dies of the signal; with
  // a worker, the parent outlives it and exits with 101.
  EXPECT_EQ(alone.signal, SIGABRT);
  EXPECT_NE(alone.out.find("output before the end\n"), std::string::npos) << alone.out;
  EXPECT_EQ(alone.err, report);
  // In its own process, the test fails with all of that as its output, and the run ends.
  const ProgramRun isolated = run_fixture("unwind_tests", {});
  EXPECT_TRUE(isolated.exited_with(101));
  EXPECT_EQ(isolated.err, "");
  // The order matters here: what the test had printed, then the report on the exception, then the
  // line the parent adds about the signal.
  EXPECT_NE(isolated.out.find("---- unwinding::destructor_throws output ----\noutput before the end\n" + report +
                              "test ended its process: signal SIGABRT (Aborted)\n"),
            std::string::npos)
      << isolated.out;
}

TEST(FatalEndingsTest, DuplicateNamesStopTheProgram) {
  // Before the command line is read, whatever it asks for.
  const std::vector<std::string> command_lines[] = {
      {}, {"--list"}, {"--help"}, {"--exact", "twice::same_name"}, {"--exact", "zz::unique"}, {"--no-such-option"}};
  // The list includes a request for zz::unique, whose own name is not doubled, and an option that
  // does not exist. Each must give the same message and nothing on standard output, so no argument
  // can get past the duplicate.
  for (const std::vector<std::string>& args : command_lines) {
    const ProgramRun run = run_fixture("duplicate_tests", args);
    EXPECT_TRUE(run.exited_with(101));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::regex_search(run.err, std::regex("two tests are named `twice::same_name`: one defined at "
                                                      "tests/exec/fixtures/duplicate_tests.cc:7, the other at "
                                                      "tests/exec/fixtures/duplicate_tests.cc:11\n")))
        << (args.empty() ? "" : args[0]) << "\n" << run.err;
  }
}

TEST(FatalEndingsTest, BadParameterTablesStopTheProgram) {
  // Case numbers count from zero, so cases 0 and 2 have another case between them: equal labels
  // are found even when they are not neighbours.
  const std::pair<const char*, const char*> cases[] = {
      {"empty_table_tests",
       "`table::empty`, defined at tests/exec/fixtures/empty_table_tests.cc:7, has no cases: its table is empty\n"},
      {"label_twins_tests",
       "two cases of `table::twins`, defined at tests/exec/fixtures/label_twins_tests.cc:5, are named "
       "`table::twins/one`: cases 0 and 2\n"},
  };
  for (const auto& [program, message] : cases) {
    // Listing must fail like running does, so a broken table cannot go unnoticed by a tool that
    // only asks for names.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--list"}}) {
      SCOPED_TRACE(program);
      const ProgramRun run = run_fixture(program, args);
      EXPECT_TRUE(run.exited_with(101));
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
  }
}

TEST(RegistryOrderTest, TestsRunInTheByteOrderOfTheirNames) {
  // Bytes are compared as unsigned values: Z is 0x5A and comes before a, 0x61, while the accented
  // name begins with 0xC3 and comes last. A name precedes any longer name that begins with it, and
  // abcdefgh::z precedes abcdefgi because h is below i at the eighth byte.
  const std::string listed =
      "Z: test\na: test\nab: test\nabcdefg: test\nabcdefgh: test\nabcdefgh::a: test\nabcdefgh::z: test\n"
      "abcdefgi: test\nb: test\n\xc3\xa9t\xc3\xa9: test\n";
  // Descriptors written by the assembler, and set at start.
  for (const char* program : {"order_tests", "order_tests_at_start"}) {
    SCOPED_TRACE(program);
    const ProgramRun list = run_fixture(program, {"--list", "--format", "terse"});
    EXPECT_TRUE(list.exited_with(0)) << list.err;
    EXPECT_EQ(list.out, listed);
    // A run on one thread reports them in the same order.
    const ProgramRun run = run_fixture(program, {"--test-threads", "1"});
    EXPECT_TRUE(run.exited_with(0)) << run.err;
    std::string reported;
    // The name is matched lazily so that the padding before the dots falls to the spaces after the
    // group and stays out of the captured name.
    const std::regex line("test (.*?) +\\.\\.\\. ok\n");
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), line); it != std::sregex_iterator(); ++it) {
      // Rebuilt in the form of the terse listing, so one comparison covers the order, the names
      // and that every test passed.
      reported += (*it)[1].str() + ": test\n";
    }
    EXPECT_EQ(reported, listed) << run.out;
    // Names asked for exactly are looked up: in name order, once each, a missing one left out.
    const ProgramRun exact =
        run_fixture(program, {"--list", "--format", "terse", "--exact", "b", "abcdefgh", "Z", "abcdefg", "nope", "b"});
    EXPECT_TRUE(exact.exited_with(0)) << exact.err;
    EXPECT_EQ(exact.out, "Z: test\nabcdefg: test\nabcdefgh: test\nb: test\n");
  }
}

TEST(FloodTest, MemoryStaysBoundedByWhatTheReportShows) {
  // The address sanitizer keeps freed memory out of use for a while (its quarantine), so
  // the pieces read from the pipe would add up to a peak that depends on how they were
  // cut; without it the peak is what the harness holds.
  const std::string no_quarantine = "ASAN_OPTIONS=quarantine_size_mb=0";
  // The smaller flood is the baseline: subtracting its peak takes out what the program and its
  // libraries need anyway.
  const ProgramRun small = run_fixture("flood_tests", {"--test-threads", "1"}, {"FLOOD_MB=8", no_quarantine});
  const ProgramRun run = run_fixture("flood_tests", {"--test-threads", "1"}, {"FLOOD_MB=64", no_quarantine});
  EXPECT_TRUE(run.exited_with(101));
  // Only the failing test's output is shown: its first and last megabyte, with a note
  // in place of the rest.
  EXPECT_NE(run.out.find("---- flood::fails output ----\nfirst line\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\n\[\.\.\. [0-9]+ bytes of output omitted \.\.\.\]\n)")));
  EXPECT_NE(run.out.find("last line\ntests/exec/fixtures/flood_tests.cc"), std::string::npos);
  // 3 MiB is 3145728 bytes: the two megabytes kept from the failing test, with room for the
  // remaining lines of the report.
  EXPECT_LT(run.out.size(), 3u << 20);
  // Eight times the output (256 MB in all, on both streams) costs no more memory.
  EXPECT_LT(run.max_rss_kib - small.max_rss_kib, 8 * 1024) << small.max_rss_kib << " KiB, then " << run.max_rss_kib;
}

TEST(BrokenOutputTest, TheFirstErrorEndsTheRunAndNoTestIsLeftRunning) {
  for (const char* threads : {"1", "4"}) {
    RunOptions options;
    options.program = kFixtures + "/many_tests";
    options.argv = {"many_tests", "--test-threads", threads};
    options.close_stdout_after = 4096;
    options.timeout_seconds = 20;
    const ProgramRun run = run_program(options);
    // An ordinary exit with 101, not death by SIGPIPE, shows that the failed write came back as an
    // error and was handled.
    EXPECT_TRUE(run.exited_with(101)) << threads << ": " << run.status << " " << run.signal;
    EXPECT_EQ(run.err,
              "error: io error when listing tests: Os { code: 32, kind: BrokenPipe, message: \"Broken pipe\" }\n");
    // Twice the 4096 bytes after which the reader closes, which leaves room for data already on
    // its way.
    EXPECT_LT(run.out.size(), 8192u) << "the run stopped writing at the error";
  }
}

TEST(BrokenOutputTest, AFileSystemThatFillsUpMidRunEndsTheRun) {
  // 32 KiB shared among 2000 tests is about 16 bytes each, too little for their result lines, so
  // the space has to run out partway.
  ScratchMount scratch("size=32k");
  if (!scratch.available()) GTEST_SKIP() << scratch.reason();
  for (const char* mode : {"in-process", "isolated"}) {
    RunOptions options;
    options.program = kFixtures + "/many_tests";
    options.argv = {"many_tests", "--test-threads", "2", "-Z", "unstable-options"};
    if (std::string(mode) == "in-process") options.argv.push_back("--force-run-in-process");
    options.env = {"UNSTABLE_BOOTSTRAP=1"};
    options.stdout_mode = StdoutMode::File;
    // Each mode writes a file of its own, and it is unlinked at the end of the pass. Left in
    // place, the first file would keep the mount full and the second run could not even write its
    // heading.
    options.stdout_path = scratch / (std::string(mode) + ".txt");
    const ProgramRun run = run_program(options);
    EXPECT_TRUE(run.exited_with(101)) << mode;
    EXPECT_EQ(run.err,
              "error: io error when listing tests: Os { code: 28, kind: StorageFull, message: \"No space left on "
              "device\" }\n")
        << mode;
    // The report stopped in the middle: it had begun, and never reached its end.
    const std::string written = read_file(options.stdout_path);
    // The heading proves that writing worked at first, and the missing result line proves that no
    // summary followed the error. The count has to match the number of tests in many_tests.
    EXPECT_TRUE(written.starts_with("\nrunning 2000 tests\n")) << mode;
    EXPECT_EQ(written.find("test result:"), std::string::npos) << mode;
    ::unlink(options.stdout_path.c_str());
  }
}
