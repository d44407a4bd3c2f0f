#include <gtest/gtest.h>

#include "report/json_writer.h"
#include "report/junit_writer.h"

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
    EXPECT_EQ(json_seconds(elapsed), expected);
  }
}

TEST(JsonWriterTest, StringsAreEscaped) {
  EXPECT_EQ(json_string("plain::name"), R"("plain::name")");
  EXPECT_EQ(json_string("q\"b\\n\nt\t\x01"), R"("q\"b\\n\nt\t\u0001")");
}

TEST(JunitWriterTest, TestCaseElements) {
  JunitCase passed{"module::tests::adds", JunitCase::Outcome::Passed, {0, 1'500'000}, ""};
  EXPECT_EQ(junit_testcase(passed),
            R"(<testcase classname="module::tests" name="adds" time="0.0015"/>)");
  JunitCase failed{"top_level", JunitCase::Outcome::Failed, {1, 0}, "left <a> & \"b\""};
  EXPECT_EQ(junit_testcase(failed),
            R"(<testcase classname="test" name="top_level" time="1"><failure type="assert" )"
            R"(message="left &lt;a&gt; &amp; &quot;b&quot;"/></testcase>)");
  JunitCase ignored{"a::b", JunitCase::Outcome::Ignored, {}, ""};
  EXPECT_EQ(junit_testcase(ignored), R"(<testcase classname="a" name="b" time="0"><skipped/></testcase>)");
}
