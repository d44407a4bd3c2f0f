/*
 * Starts the built runner and three small probe programs as child processes and checks how they
 * end and what they print. The first tests cover the start and the output: unreadable arguments,
 * an empty argument vector, and a standard output that is closed or refuses writes. The last ones
 * let a probe fault on purpose and check the signal and the report. Standard error is matched by
 * pattern where it holds a thread id or source position, and literally elsewhere.
 */
#include <signal.h>

#include <gtest/gtest.h>

#include <regex>

#include "support/golden.h"
#include "support/run_program.h"

namespace {

// The fatal report up to the message: "\nthread 'main' (TID) panicked at FILE:LINE:COL:\n".
const std::regex kPanicHead(R"(^\nthread 'main' \(\d+\) panicked at src/[a-z_/]+\.cc:\d+:\d+:\n)");
// Tests look for this at the very end of standard error, so nothing may be printed after it.
constexpr const char* kNote =
    "note: run with `RUNNER_BACKTRACE=1` environment variable to display a backtrace\n";

}  // namespace

TEST(RuntimeProgramTest, ArgumentThatIsNotUtf8IsFatalEvenWithHelp) {
  // The literal is split after \xff because a hex escape takes every hex digit that follows, and
  // "b" is one.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"a\xff" "b"},
                                              std::vector<std::string>{"--help", "a\xff" "b"}}) {
    const ProgramRun run = run_runner(args);
    EXPECT_TRUE(run.exited_with(101));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::regex_search(run.err, kPanicHead)) << run.err;
    // The byte 0xFF appears escaped in the message, and the note must follow directly after it.
    const std::string tail = "called `value()` on a result that holds an error: \"a\\xFFb\"\n";
    EXPECT_NE(run.err.find(tail + kNote), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with(kNote)) << run.err;
  }
}

TEST(RuntimeProgramTest, BacktraceReplacesTheNoteWhenSwitchedOn) {
  const ProgramRun on = run_runner({"\xfe"}, {"RUNNER_BACKTRACE=1"});
  EXPECT_TRUE(on.exited_with(101));
  EXPECT_TRUE(std::regex_search(on.err, kPanicHead)) << on.err;
  EXPECT_NE(on.err.find("\\xFE\"\nstack backtrace:\n"), std::string::npos) << on.err;
  EXPECT_EQ(on.err.find("note: "), std::string::npos) << on.err;
  // Symbolised from runner's own debug information: the function that refused the argument.
  const std::regex frame(R"(\n +\d+: read_arguments\b[^\n]*\n +at src/entry/run_harness\.cc:\d+\n)");
  EXPECT_TRUE(std::regex_search(on.err, frame)) << on.err;

  // The value 0 counts as switched off, so the note comes back.
  const ProgramRun off = run_runner({"\xfe"}, {"RUNNER_BACKTRACE=0"});
  EXPECT_TRUE(off.err.ends_with(kNote)) << off.err;
}

TEST(RuntimeProgramTest, EmptyArgumentVectorRunsWithDefaults) {
  RunOptions options;
  // The child gets no program name either, so the start must not rely on a first argument being
  // there.
  options.empty_argv = true;
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(mask_elapsed(run.out), golden_text("report/golden/run_human.txt"));
}

TEST(RuntimeProgramTest, ClosedStandardOutputIsNotAnError) {
  RunOptions options;
  options.stdout_mode = StdoutMode::Closed;
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(RuntimeProgramTest, OutputThatCannotBeWrittenEndsWithStatus101) {
  const std::pair<StdoutMode, const char*> cases[] = {
      {StdoutMode::BrokenPipe,
       "error: io error when listing tests: Os { code: 32, kind: BrokenPipe, message: \"Broken pipe\" }\n"},
      {StdoutMode::DevFull,
       "error: io error when listing tests: Os { code: 28, kind: StorageFull, message: \"No space left on device\" }\n"},
  };
  for (const auto& [mode, message] : cases) {
    RunOptions options;
    options.stdout_mode = mode;
    const ProgramRun run = run_program(options);
    // A signal of 0 shows that the broken pipe came back as a write error, code 32, instead of
    // killing the process through SIGPIPE.
    EXPECT_EQ(run.signal, 0) << "killed by signal " << run.signal;
    EXPECT_TRUE(run.exited_with(101));
    EXPECT_EQ(run.err, message);
  }
}

// The address sanitizer owns SIGSEGV and the allocator in sanitized builds: the probes
// would show its reports, not ours.
#ifdef RUNNER_SANITIZED
constexpr bool kSanitized = true;
#else
// A constant instead of conditional compilation around the tests keeps them compiled in both kinds
// of build and listed as skipped in sanitized ones.
constexpr bool kSanitized = false;
#endif
constexpr const char* kSanitizerOwnsFault = "the address sanitizer handles this fault itself";

TEST(RuntimeProgramTest, StackOverflowIsReportedAndAborts) {
  if (kSanitized) GTEST_SKIP() << kSanitizerOwnsFault;
  RunOptions options;
  options.program = STACK_OVERFLOW_PROBE;
  const ProgramRun run = run_program(options);
  // The overflow must end in an abort after the report, not in the bare SIGSEGV that the fault
  // raises.
  EXPECT_EQ(run.signal, SIGABRT);
  const std::regex expected(
      R"(^\nthread 'main' \(\d+\) has overflowed its stack\nfatal runtime error: stack overflow, aborting\n$)");
  EXPECT_TRUE(std::regex_match(run.err, expected)) << run.err;
}

// The probe writes to address 0x10, which is nowhere near the stack, so no overflow may be
// reported: the process dies of plain SIGSEGV and prints nothing.
TEST(RuntimeProgramTest, OtherFaultsKeepTheDefaultDisposition) {
  if (kSanitized) GTEST_SKIP() << kSanitizerOwnsFault;
  RunOptions options;
  options.program = BAD_ADDRESS_PROBE;
  const ProgramRun run = run_program(options);
  EXPECT_EQ(run.signal, SIGSEGV);
  EXPECT_EQ(run.err, "");
}

TEST(RuntimeProgramTest, ExhaustedMemoryIsReportedAndAborts) {
  if (kSanitized) GTEST_SKIP() << kSanitizerOwnsFault;
  RunOptions options;
  options.program = OOM_PROBE;
  const ProgramRun run = run_program(options);
  EXPECT_EQ(run.signal, SIGABRT);
  // The number is 2 to the power 62, the size the probe asks for.
  EXPECT_EQ(run.err, "memory allocation of 4611686018427387904 bytes failed\n");
}
