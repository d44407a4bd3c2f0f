// A description candidate that is not a readable file: the lookup takes the first
// existing path whatever it is, so the reader must refuse it without waiting on it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/golden.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string kPlainRun = golden_text("report/golden/run_human.txt");

ProgramRun run_with_term(const TempDir& dir, const std::string& term) {
  RunOptions options;
  options.argv = {"runner", "--color", "always"};
  options.env = {"TERM=" + term, "TERMINFO=" + dir.path(), "TERMINFO_DIRS=" + dir / "none"};
  // A reader stuck on the candidate would hold the run far longer than this.
  options.timeout_seconds = 5;
  return run_program(options);
}

}  // namespace

TEST(TerminalFaultsProgramTest, CandidatesThatAreNotFilesGiveThePlainSink) {
  TempDir dir;
  std::filesystem::create_directories(dir / "d/directory");
  std::filesystem::create_directories(dir / "f");
  ASSERT_EQ(::mkfifo((dir / "f/fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "f/fifo-with-silent-writer").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "z");
  std::filesystem::create_symlink("/dev/zero", dir / "z/zeros");

  // Held open for writing, so opening succeeds and only a read could wait.
  const int writer = ::open((dir / "f/fifo-with-silent-writer").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_NE(writer, -1);
  for (const char* term : {"directory", "fifo", "fifo-with-silent-writer", "zeros"}) {
    const ProgramRun run = run_with_term(dir, term);
    EXPECT_FALSE(run.timed_out) << term;
    EXPECT_TRUE(run.exited_with(0)) << term << ": " << run.err;
    EXPECT_EQ(mask_elapsed(run.out), kPlainRun) << term;
  }
  ::close(writer);
}
