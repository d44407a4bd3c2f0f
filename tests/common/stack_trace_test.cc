/*
 * Checks the text of a stack trace: the general shape of its lines, the exact names and source
 * lines of the innermost frames, and the form used when only an address is known. The expected
 * names and paths depend on debug information being present.
 */
#include "common/stack_trace.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

// Inlined into its caller, so the caller's frame holds two functions.
[[gnu::always_inline]] inline std::string inlined_trace() { return stack_trace(); }

// Every line of a trace: a numbered frame, a function inlined into it, or a location.
const std::regex kTraceLine(R"(( {0,3}\d+: | {6})\S.*|             at \S+:\d+)");

// Frame numbers must count up from 0 without gaps. Inlined functions and locations carry no number
// and leave the count alone.
void expect_well_formed(const std::string& trace) {
  std::istringstream lines(trace);
  int numbered = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(std::regex_match(line, kTraceLine)) << line << "\nin\n" << trace;
    if (std::regex_match(line, std::regex(R"( *\d+: .*)"))) {
      // Numbers are right-aligned to four columns: 7 gets three spaces before it and 12 gets two.
      EXPECT_TRUE(line.starts_with(std::string(4 - std::to_string(numbered).size(), ' ') +
                                   std::to_string(numbered) + ": "))
          << line;
      ++numbered;
    }
  }
  EXPECT_GE(numbered, 2) << trace;
}

}  // namespace

TEST(StackTraceTest, FramesNameTheirFunctionAndSourceLine) {
  // Names the line of the call just below, so the two statements must stay adjacent.
  const std::string line = std::to_string(__LINE__ + 1);
  const std::string direct = stack_trace();
  expect_well_formed(direct);
  EXPECT_TRUE(direct.starts_with("   0: StackTraceTest_FramesNameTheirFunctionAndSourceLine_Test::TestBody()\n"
                                 "             at tests/common/stack_trace_test.cc:" + line + "\n"))
      << direct;

  const std::string inlined = inlined_trace();
  expect_well_formed(inlined);
  // The inlined function and its caller share frame 0: the caller follows without a number, and
  // frame 1 comes only after both.
  const std::regex both(R"(^   0: inlined_trace[^\n]*\n             at tests/common/stack_trace_test\.cc:\d+\n)"
                        R"(      StackTraceTest_FramesNameTheirFunctionAndSourceLine_Test::TestBody\(\)\n)"
                        R"(             at tests/common/stack_trace_test\.cc:\d+\n   1: )");
  EXPECT_TRUE(std::regex_search(inlined, both)) << inlined;
}

TEST(StackTraceTest, CodeNothingIsKnownAboutShowsItsAddress) {
  EXPECT_EQ(describe_frame(7, 0x10), "   7: 0x10\n");
  EXPECT_EQ(describe_frame(12, 0x10), "  12: 0x10\n");
}
