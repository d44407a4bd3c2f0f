// Hostile descriptors at start and standard output that stops accepting bytes.

#include <gtest/gtest.h>

#include <regex>

#include "support/golden.h"
#include "support/run_program.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

// The report of a run without tests, compared after mask_elapsed has replaced the time, which
// differs from run to run.
const std::string kEmptyRun = golden_text("report/golden/run_human.txt");
// The thread's number and the source position are matched by pattern only, so the check survives
// edits that move the failing line.
const std::regex kPanicHead(R"(^\nthread 'main' \(\d+\) panicked at src/[a-z_/]+\.cc:\d+:\d+:\n)");
// Code 28 is ENOSPC on Linux.
constexpr const char* kStorageFull =
    "error: io error when listing tests: Os { code: 28, kind: StorageFull, message: \"No space left on device\" }\n";

struct Closed {
  bool in, out, err;
};

std::string describe(const Closed& closed) {
  std::string text = "closed:";
  if (closed.in) text += " 0";
  if (closed.out) text += " 1";
  if (closed.err) text += " 2";
  return text;
}

// The arguments go after whatever argv holds by default, so the program's name stays first.
// Standard output is closed through its mode, the other two through flags of their own.
RunOptions with_closed(const Closed& closed, std::vector<std::string> args) {
  RunOptions options;
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.close_stdin = closed.in;
  options.close_stderr = closed.err;
  if (closed.out) options.stdout_mode = StdoutMode::Closed;
  return options;
}

// Bits 0, 1 and 2 of the mask stand for descriptors 0, 1 and 2: mask 5, binary 101, closes input
// and error and leaves output open. Mask 0 closes none and serves as the baseline.
std::vector<Closed> every_combination() {
  std::vector<Closed> all;
  for (int mask = 0; mask < 8; ++mask) all.push_back({(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0});
  return all;
}

}  // namespace

TEST(DescriptorFaultsProgramTest, ClosedDescriptorsAtStartDiscardOnlyTheirOwnOutput) {
  for (const Closed& closed : every_combination()) {
    SCOPED_TRACE(describe(closed));

    const ProgramRun run = run_program(with_closed(closed, {}));
    EXPECT_TRUE(run.exited_with(0)) << run.err;
    EXPECT_EQ(mask_elapsed(run.out), closed.out ? "" : kEmptyRun);
    EXPECT_EQ(run.err, "");

    // The byte 0xff never occurs in valid UTF-8; this argument is expected to end the run with
    // status 101 and a report on standard error.
    const ProgramRun fatal = run_program(with_closed(closed, {"\xff"}));
    EXPECT_TRUE(fatal.exited_with(101));
    EXPECT_EQ(fatal.out, "");
    // Nothing reaches a closed standard error: the report went to "/dev/null".
    EXPECT_EQ(std::regex_search(fatal.err, kPanicHead), !closed.err) << fatal.err;
    EXPECT_EQ(fatal.err.empty(), closed.err);
  }
}

// A descriptor left closed would be handed to the next file opened, and the report
// would land in the log file instead of nowhere.
TEST(DescriptorFaultsProgramTest, ClosedDescriptorsAtStartAreNotReusedForTheLogFile) {
  for (const Closed& closed : every_combination()) {
    SCOPED_TRACE(describe(closed));
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, std::vector<std::string>{"--list"}}) {
      TempDir dir;
      std::vector<std::string> args = {"--logfile", dir / "log.txt"};
      args.insert(args.end(), mode.begin(), mode.end());
      const ProgramRun run = run_program(with_closed(closed, args));
      EXPECT_TRUE(run.exited_with(0)) << run.err;
      // The log is expected to stay empty, so text from the report or the deprecation warning that
      // strayed into it would show here.
      EXPECT_EQ(read_file(dir / "log.txt"), "");
      EXPECT_EQ(run.out.empty(), closed.out);
      EXPECT_EQ(run.err, closed.err ? "" : "warning: `--logfile` is deprecated");
    }
  }
}

// A terse list without tests has no bytes to write, so neither a pipe without a reader nor
// /dev/full, which refuses each write with ENOSPC, gets a chance to fail.
TEST(DescriptorFaultsProgramTest, OutputThatWritesNothingCannotFail) {
  for (const StdoutMode mode : {StdoutMode::BrokenPipe, StdoutMode::DevFull}) {
    RunOptions options;
    options.argv = {"runner", "--list", "--format", "terse"};
    options.stdout_mode = mode;
    const ProgramRun run = run_program(options);
    EXPECT_TRUE(run.exited_with(0)) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

TEST(DescriptorFaultsProgramTest, HelpThatCannotBeWrittenIsFatal) {
  for (const StdoutMode mode : {StdoutMode::BrokenPipe, StdoutMode::DevFull}) {
    RunOptions options;
    options.argv = {"runner", "--help"};
    options.stdout_mode = mode;
    const ProgramRun run = run_program(options);
    // Writing to a pipe without a reader raises SIGPIPE, which kills a process by default. A
    // signal of 0 shows that the failure came back as a write error and led to the ordinary exit
    // with 101.
    EXPECT_EQ(run.signal, 0) << "killed by signal " << run.signal;
    EXPECT_TRUE(run.exited_with(101));
    EXPECT_TRUE(std::regex_search(run.err, kPanicHead)) << run.err;
  }
}

TEST(DescriptorFaultsProgramTest, OutputFileOnAFullFileSystem) {
  ScratchMount scratch("size=64k");
  if (!scratch.available()) GTEST_SKIP() << scratch.reason();
  // The file system must be full before the program starts, so that the output file can take no
  // data. Both a run and a list must then end with the same error line, without the panic report
  // that help gives.
  scratch.fill();
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--list"}}) {
    RunOptions options;
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.stdout_mode = StdoutMode::File;
    options.stdout_path = scratch / "out.txt";
    const ProgramRun run = run_program(options);
    EXPECT_TRUE(run.exited_with(101));
    EXPECT_EQ(run.err, kStorageFull);
    EXPECT_EQ(read_file(options.stdout_path), "");
  }
}
