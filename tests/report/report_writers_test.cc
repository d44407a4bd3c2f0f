// The writers' per-test forms, written into memory.

#include <gtest/gtest.h>

#include "report/decimal_text.h"
#include "report/json_writer.h"
#include "report/junit_writer.h"
#include "report/pretty_writer.h"
#include "report/terse_writer.h"
#include "term/fallback_entry.h"

namespace {

// Only the name is set; file, line and should_panic keep their defaults. JSON events for such an
// entry therefore carry no "file" or "line" member.
TestEntry named(std::string_view name) {
  TestEntry entry;
  entry.name = name;
  return entry;
}

// The result holds the address of `test`, not a copy, so the entry must outlive it. Keep entries
// in locals: a temporary from named() passed here would leave the pointer dangling once the
// statement ends.
TestResult result_of(const TestEntry& test, TestOutcome outcome, std::string message = "",
                     std::string output = "") {
  TestResult result;
  result.test = &test;
  result.outcome = outcome;
  result.message = std::move(message);
  result.output = std::move(output);
  // Zero seconds and 1,500,000 nanoseconds. The JSON and JUnit forms show it as 0.0015, while the
  // pretty writer rounds to three decimals and shows <0.002s>.
  result.exec_time = {0, 1'500'000};
  return result;
}

// A sink into `text`; with colour, the fallback description's "\e[3Nm" and "\e[0m".
ReportSink sink_into(std::string& text, bool colour = false) {
  // The sink writes into the caller's string, so the string must outlive the writer that takes the
  // sink. The tests declare `text` first for that reason.
  ReportSink sink(std::make_unique<StringOutput>(text),
                  colour ? std::optional<TerminalEntry>(fallback_entry()) : std::nullopt);
  // One flag picks both the terminal description above and this switch, so a plain sink has no
  // escape sequences to draw on either.
  sink.use_colour(colour);
  return sink;
}

// The streamed message is evaluated only when the check fails, so error() is not called on a
// result that holds a value. A failure is recorded and the test goes on.
void expect_ok(const IoResult<>& result) { EXPECT_TRUE(result.has_value()) << result.error().debug(); }

}  // namespace

// The nanoseconds act as nine decimal digits whose trailing zeros are dropped: 31,052 becomes
// .000031052 and 500,000,000 becomes .5. With no nanoseconds the point goes too, and small values
// never switch to an exponent.
TEST(JsonWriterTest, SecondsAreShortestPositionalDecimals) {
  const std::pair<Elapsed, const char*> cases[] = {
      {{0, 0}, "0"},
      {{0, 31'052}, "0.000031052"},
      {{2, 0}, "2"},
      {{1, 500'000'000}, "1.5"},
      {{0, 1}, "0.000000001"},
      {{0, 100'000'000}, "0.1"},
      {{1234, 567'890'123}, "1234.567890123"},
  };
  for (const auto& [elapsed, expected] : cases) {
    EXPECT_EQ(seconds_text(elapsed), expected);
  }
}

TEST(JsonWriterTest, StringsAreEscapedIntoValidJson) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"plain::name", R"("plain::name")"},
      {"q\"b\\n\nt\t\x01\x7f", R"("q\"b\\n\nt\t\u0001\u007f")"},
      {std::string_view("nul\0end", 7), R"("nul\u0000end")"},
      {"\x1b[31mred", R"("\u001b[31mred")"},
      {"bad \xFF byte, cut \xE2\x82", R"("bad \ufffd byte, cut \ufffd\ufffd")"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(json_string(text), expected);
}

TEST(JsonWriterTest, PerTestEvents) {
  const TestEntry test = named("a::\"b\"");
  std::string text;
  JsonWriter writer(sink_into(text), /*show_time=*/true);
  expect_ok(writer.test_started(test));
  expect_ok(writer.test_timed_out(test));
  // show_output is left at its default, so "kept quiet" must not appear in the event of a passing
  // test.
  expect_ok(writer.test_result(result_of(test, TestOutcome::Passed, "", "kept quiet")));
  expect_ok(writer.test_result(result_of(test, TestOutcome::Failed, "x.cc:1: CHECK(a) failed", "out\n")));
  // An ignored test gets no exec_time although show_time is on and the result carries a time.
  expect_ok(writer.test_result(result_of(test, TestOutcome::Ignored, "slow")));
  // Exceeding the limit is reported as a "failed" event; only the added "reason" member tells it
  // from an ordinary failure.
  expect_ok(writer.test_result(result_of(test, TestOutcome::TimeLimitExceeded, "too slow")));
  EXPECT_EQ(text,
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"a::\\\"b\\\"\" }\n"
            "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": \"a::\\\"b\\\"\" }\n"
            "{ \"type\": \"test\", \"event\": \"ok\", \"name\": \"a::\\\"b\\\"\", \"exec_time\": 0.0015 }\n"
            "{ \"type\": \"test\", \"event\": \"failed\", \"name\": \"a::\\\"b\\\"\", \"exec_time\": 0.0015, "
            "\"message\": \"x.cc:1: CHECK(a) failed\", \"stdout\": \"out\\n\" }\n"
            "{ \"type\": \"test\", \"event\": \"ignored\", \"name\": \"a::\\\"b\\\"\", \"message\": \"slow\" }\n"
            "{ \"type\": \"test\", \"event\": \"failed\", \"name\": \"a::\\\"b\\\"\", \"exec_time\": 0.0015, "
            "\"reason\": \"time limit exceeded\", \"message\": \"too slow\" }\n");
}

TEST(JsonWriterTest, EachEventNamesItsTestsOwnFile) {
  // Files in turn, one of them alike in length and one to escape; the path of a test's
  // file is written again for the next test whatever came before it.
  TestEntry a = named("a");
  a.file = "dir/a.cc";
  a.line = 3;
  TestEntry b = named("b");
  b.file = "dir/b.cc";
  b.line = 4;
  TestEntry quoted = named("q");
  quoted.file = "d\"q\".cc";
  quoted.line = 5;
  // Without a file, the event leaves out "line" as well as "file".
  TestEntry nowhere = named("n");
  std::string text;
  JsonWriter writer(sink_into(text));
  // The order covers a repeated path (a, a), a change between paths of equal length (a, b), a test
  // with no file between two that have one (b, n, a), and an ordinary path after an escaped one
  // (q, b). A writer that reused the previous path wrongly would fail at one of these steps.
  for (const TestEntry* test : {&a, &a, &b, &nowhere, &a, &quoted, &b}) expect_ok(writer.test_started(*test));
  EXPECT_EQ(text,
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"a\", \"file\": \"dir/a.cc\", \"line\": 3 }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"a\", \"file\": \"dir/a.cc\", \"line\": 3 }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"b\", \"file\": \"dir/b.cc\", \"line\": 4 }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"n\" }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"a\", \"file\": \"dir/a.cc\", \"line\": 3 }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"q\", \"file\": \"d\\\"q\\\".cc\", \"line\": 5 }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"b\", \"file\": \"dir/b.cc\", \"line\": 4 }\n");
}

// Both writers get the same result and differ only in show_output. Neither asks for times, so
// exec_time is absent although the result has one.
TEST(JsonWriterTest, PassingOutputOnlyWhenAskedFor) {
  const TestEntry test = named("t");
  std::string quiet;
  std::string shown;
  JsonWriter without(sink_into(quiet));
  JsonWriter with(sink_into(shown), false, /*show_output=*/true);
  expect_ok(without.test_result(result_of(test, TestOutcome::Passed, "", "hello")));
  expect_ok(with.test_result(result_of(test, TestOutcome::Passed, "", "hello")));
  EXPECT_EQ(quiet, "{ \"type\": \"test\", \"event\": \"ok\", \"name\": \"t\" }\n");
  EXPECT_EQ(shown, "{ \"type\": \"test\", \"event\": \"ok\", \"name\": \"t\", \"stdout\": \"hello\" }\n");
}

// The name is split at its last "::", so "module::tests::adds" gives the class "module::tests" and
// the name "adds"; a name without "::" gets the class "test". For a failure, the message attribute
// holds just the first line of the text, while the element body holds all of it with the line
// break as &#10;. The escape byte in the output becomes U+FFFD, and the "[0m" after it stays as
// text.
TEST(JunitWriterTest, TestCaseElements) {
  const TestEntry nested = named("module::tests::adds");
  EXPECT_EQ(junit_testcase(result_of(nested, TestOutcome::Passed)),
            R"(<testcase classname="module::tests" name="adds" time="0.0015"/>)");
  const TestEntry top = named("top_level");
  EXPECT_EQ(junit_testcase(result_of(top, TestOutcome::Failed, "left <a>\n& \"b\"", "out]]>\x1b[0m")),
            R"(<testcase classname="test" name="top_level" time="0.0015"><failure type="assert" )"
            R"(message="left &lt;a&gt;">left &lt;a&gt;&#10;&amp; &quot;b&quot;</failure>)"
            "<system-out>out]]&gt;\xEF\xBF\xBD[0m</system-out></testcase>");
  const TestEntry ignored = named("a::b");
  EXPECT_EQ(junit_testcase(result_of(ignored, TestOutcome::Ignored)),
            R"(<testcase classname="a" name="b" time="0.0015"><skipped/></testcase>)");
  // The message attribute exists only when a reason was given; the case above has none and yields
  // a bare <skipped/>.
  EXPECT_EQ(junit_testcase(result_of(ignored, TestOutcome::Ignored, "why")),
            R"(<testcase classname="a" name="b" time="0.0015"><skipped message="why"/></testcase>)");
}

// Tab and carriage return are allowed in XML and survive as character references. NUL, other
// control characters and invalid bytes have no such form, so each becomes U+FFFD, the bytes EF BF
// BD.
TEST(JunitWriterTest, TextThatXmlCannotHoldIsReplaced) {
  EXPECT_EQ(xml_escape("tab\tcr\rnul"), "tab&#9;cr&#13;nul");
  // The expected literal is cut before "b" because a hex escape takes every hex digit that
  // follows, and \xBDb would be read as one escape. The length of 5 keeps the NUL and what follows
  // it in the input.
  EXPECT_EQ(xml_escape(std::string_view("a\0b\x01\xFF", 5)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
  // These three bytes are well-formed UTF-8, but XML does not allow the character they encode, so
  // valid encoding alone is not enough to be kept.
  EXPECT_EQ(xml_escape("\xEF\xBF\xBE"), "\xEF\xBF\xBD");  // U+FFFE
  EXPECT_EQ(xml_escape("'&'"), "&apos;&amp;&apos;");
}

TEST(JunitWriterTest, CollectsResultsUntilTheRunEnds) {
  const TestEntry test = named("x::y");
  std::string text;
  JunitWriter writer(sink_into(text));
  expect_ok(writer.begin_run(1, std::nullopt));
  expect_ok(writer.test_started(test));
  expect_ok(writer.test_result(result_of(test, TestOutcome::Passed)));
  // After a start and a result only the XML declaration is out; the testcase element must wait for
  // end_run, which puts it inside the suite element with the totals.
  EXPECT_EQ(text, R"(<?xml version="1.0" encoding="UTF-8"?>)");
  RunSummary summary;
  summary.total = 1;
  summary.passed = 1;
  // The value inside the IoResult tells whether the run passed, apart from whether writing worked:
  // true here, false in the tests whose summary has failures.
  EXPECT_EQ(writer.end_run(summary), IoResult<bool>(true));
  EXPECT_EQ(text, R"(<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" )"
                  R"(package="test" id="0" errors="0" failures="0" tests="1" skipped="0" >)"
                  R"(<testcase classname="x" name="y" time="0.0015"/><system-out/><system-err/>)"
                  "</testsuite></testsuites>\n");
}

// The width of 8 fits "a::first" exactly, so the seven columns of "a::slow" get one space of
// padding before the dots.
TEST(PrettyWriterTest, AloneTheNameGoesOutWhenTheTestStarts) {
  const TestEntry first = named("a::first");
  const TestEntry slow = named("a::slow");
  std::string text;
  PrettyWriter writer(sink_into(text), 8, /*multithreaded=*/false, /*show_time=*/false);
  expect_ok(writer.test_started(first));
  // Checked before the result arrives: with one test at a time, the open line shows which test is
  // running.
  EXPECT_EQ(text, "test a::first ... ");
  expect_ok(writer.test_result(result_of(first, TestOutcome::Passed)));
  expect_ok(writer.test_started(slow));
  // The notice has to end the open line first, so the result that follows writes the padded name
  // again instead of continuing that line.
  expect_ok(writer.test_timed_out(slow));
  expect_ok(writer.test_result(result_of(slow, TestOutcome::Ignored, "needs a disk")));
  EXPECT_EQ(text,
            "test a::first ... ok\n"
            "test a::slow  ... \n"
            "test a::slow has been running for over 60 seconds\n"
            "test a::slow  ... ignored, needs a disk\n");
}

// With several tests running, an open line could be cut by another test's output. Starting a test
// therefore writes nothing, and lines come in the order of the results: q before p, though p
// started first.
TEST(PrettyWriterTest, SideBySideEachLineIsWrittenWhole) {
  TestEntry panics = named("p");
  panics.should_panic = true;
  const TestEntry other = named("q");
  std::string text;
  // The width of 16 is the one column of "p" plus the 15 of " - should panic", so "q" is padded
  // with 15 spaces.
  PrettyWriter writer(sink_into(text, /*colour=*/true), 16, /*multithreaded=*/true, false);
  expect_ok(writer.test_started(panics));
  expect_ok(writer.test_started(other));
  EXPECT_EQ(text, "");
  expect_ok(writer.test_result(result_of(other, TestOutcome::Failed)));
  expect_ok(writer.test_result(result_of(panics, TestOutcome::Passed)));
  EXPECT_EQ(text,
            "test q                ... \x1b[31mFAILED\x1b[0m\n"
            "test p - should panic ... \x1b[32mok\x1b[0m\n");
}

// All three results have the same time, so the colour of the time can only come from time_rating:
// plain without a rating, yellow for Warn, red for Critical. The writer does not compare times
// with thresholds itself.
TEST(PrettyWriterTest, ReportTimeColoursByThreshold) {
  const TestEntry test = named("t");
  std::string text;
  PrettyWriter writer(sink_into(text, true), 1, true, /*show_time=*/true);
  TestResult warn = result_of(test, TestOutcome::Passed);
  warn.time_rating = TimeRating::Warn;
  TestResult critical = result_of(test, TestOutcome::TimeLimitExceeded);
  critical.time_rating = TimeRating::Critical;
  expect_ok(writer.test_result(result_of(test, TestOutcome::Passed)));
  expect_ok(writer.test_result(warn));
  expect_ok(writer.test_result(critical));
  EXPECT_EQ(text,
            "test t ... \x1b[32mok\x1b[0m <0.002s>\n"
            "test t ... \x1b[32mok\x1b[0m \x1b[33m<0.002s>\x1b[0m\n"
            "test t ... \x1b[31mFAILED\x1b[0m (time limit exceeded) \x1b[31m<0.002s>\x1b[0m\n");
}

TEST(TerseWriterTest, ProgressLinesEndWithTheRunningCount) {
  const TestEntry test = named("t");
  std::string text;
  TerseWriter writer(sink_into(text), 1, false);
  expect_ok(writer.begin_run(90, std::nullopt));
  // 88 marks fill a progress line, which then ends with " 88/90", the 90 being the total given to
  // begin_run. The two results below start a second line, and this shorter line gets its count
  // too.
  for (int i = 0; i < 88; ++i) expect_ok(writer.test_result(result_of(test, TestOutcome::Passed)));
  expect_ok(writer.test_result(result_of(test, TestOutcome::Failed)));
  expect_ok(writer.test_result(result_of(test, TestOutcome::Ignored)));
  RunSummary summary;
  summary.passed = 88;
  summary.failed = 1;
  summary.ignored = 1;
  summary.exec_time = Elapsed{};
  EXPECT_EQ(writer.end_run(summary), IoResult<bool>(false));
  EXPECT_EQ(text, "\nrunning 90 tests\n" + std::string(88, '.') + " 88/90\nFi 90/90\n\ntest result: FAILED. "
                  "88 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; finished in 0.00s\n\n");
}

TEST(HumanReportTest, SectionsForOutputAndFailures) {
  const TestEntry passed = named("good");
  const TestEntry failed = named("bad");
  const TestEntry slow = named("slow");
  RunSummary summary;
  // This opens the "successes" sections; they list the passing test and its output ahead of the
  // failures.
  summary.show_output = true;
  summary.exec_time = Elapsed{};
  summary.record(result_of(passed, TestOutcome::Passed, "", "said hello"));
  // This output ends with a newline and the one above does not, yet both blocks end alike: a
  // missing newline is added and an existing one is not doubled. The message "boom" does not
  // appear in the report, which prints the captured output.
  summary.record(result_of(failed, TestOutcome::Failed, "boom", "x.cc:3: CHECK(a) failed\n"));
  // A test over its limit is listed in a section of its own but still counts as failed, hence "2
  // failed". It has no output, so it gets no output block.
  summary.record(result_of(slow, TestOutcome::TimeLimitExceeded));
  std::string text;
  PrettyWriter writer(sink_into(text), 4, false, false);
  EXPECT_EQ(writer.end_run(summary), IoResult<bool>(false));
  EXPECT_EQ(text,
            "\nsuccesses:\n\n---- good output ----\nsaid hello\n\nsuccesses:\n    good\n"
            "\nfailures:\n\n---- bad output ----\nx.cc:3: CHECK(a) failed\n"
            "\nfailures:\n    bad\n"
            "\nfailures (time limit exceeded):\n    slow\n"
            "\ntest result: FAILED. 1 passed; 2 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in 0.00s\n\n");
}
