// Log file paths that the operating system refuses, each reported with its own error.

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

// Both a run and a listing create the log file before writing anything.
void expect_refused(const std::string& path, const std::string& os_error) {
  for (const std::vector<std::string>& mode : {std::vector<std::string>{}, std::vector<std::string>{"--list"}}) {
    std::vector<std::string> args = {"--logfile", path};
    args.insert(args.end(), mode.begin(), mode.end());
    const ProgramRun run = run_runner(args);
    EXPECT_TRUE(run.exited_with(101)) << path;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "warning: `--logfile` is deprecated"
                       "error: io error when listing tests: " + os_error + "\n");
  }
}

}  // namespace

TEST(LogFileFaultsProgramTest, PathsTheSystemRefuses) {
  TempDir dir;
  const std::string file = dir.write("plain.txt", "");
  ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {dir / std::string(300, 'n'),
       "Os { code: 36, kind: InvalidFilename, message: \"File name too long\" }"},
      {dir / "loop-a",
       "Os { code: 40, kind: FilesystemLoop, message: \"Too many levels of symbolic links\" }"},
      {file + "/log.txt", "Os { code: 20, kind: NotADirectory, message: \"Not a directory\" }"},
      {dir / "missing/log.txt", "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"},
      {dir.path(), "Os { code: 21, kind: IsADirectory, message: \"Is a directory\" }"},
  };
  for (const auto& [path, error] : cases) expect_refused(path, error);
}

TEST(LogFileFaultsProgramTest, ReadOnlyFileSystem) {
  ScratchMount scratch("size=64k");
  if (!scratch.available()) GTEST_SKIP() << scratch.reason();
  scratch.make_read_only();
  expect_refused(scratch / "log.txt",
                 "Os { code: 30, kind: ReadOnlyFilesystem, message: \"Read-only file system\" }");
}

TEST(LogFileFaultsProgramTest, FileSystemWithoutFreeInodes) {
  // The root directory takes the only inode.
  ScratchMount scratch("size=64k,nr_inodes=1");
  if (!scratch.available()) GTEST_SKIP() << scratch.reason();
  expect_refused(scratch / "log.txt",
                 "Os { code: 28, kind: StorageFull, message: \"No space left on device\" }");
}

// Nothing is ever written to the log file, so a file system without free blocks is no
// obstacle once the file exists.
TEST(LogFileFaultsProgramTest, FileSystemWithoutFreeBlocks) {
  ScratchMount scratch("size=64k");
  if (!scratch.available()) GTEST_SKIP() << scratch.reason();
  scratch.fill();
  const ProgramRun run = run_runner({"--logfile", scratch / "log.txt"});
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.err, "warning: `--logfile` is deprecated");
  EXPECT_EQ(read_file(scratch / "log.txt"), "");
}
