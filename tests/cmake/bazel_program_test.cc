// The Bazel example run by Bazel itself, offline: a sharded cc_test on a scratch install,
// Bazel reading each shard's XML report and shard status file.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "scratch_install.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

const std::string kBazel = "/usr/bin/bazel";

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The example's files, without the output links a run in the source tree leaves there.
void copy_example(const std::string& to) {
  std::filesystem::create_directories(to);
  for (const auto& entry : std::filesystem::directory_iterator(SOURCE_TREE "/examples/bazel")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("bazel-") || entry.is_symlink() || !entry.is_regular_file()) continue;
    std::filesystem::copy_file(entry.path(), to + "/" + name);
  }
}

// "classname::name" -> verdict, for each test case of a JUnit document.
std::map<std::string, std::string> verdicts(const std::string& xml_file) {
  static const std::regex testcase(R"re(<testcase classname="([^"]*)" name="([^"]*)"[^>]*?(/>|>([\s\S]*?)</testcase>))re");
  std::map<std::string, std::string> found;
  const std::string xml = read_file(xml_file);
  for (std::sregex_iterator it(xml.begin(), xml.end(), testcase), end; it != end; ++it) {
    const std::string body = (*it)[4].str();
    const std::string verdict = body.find("<failure") != std::string::npos   ? "failed"
                                : body.find("<skipped") != std::string::npos ? "skipped"
                                                                             : "passed";
    found[(*it)[1].str() + "::" + (*it)[2].str()] += verdict;
  }
  return found;
}

// Bazel leaves its outputs read-only; made writable again, the temporary directory can
// go whoever runs the test.
struct WritableAtEnd {
  std::string path;
  ~WritableAtEnd() { run_command({"/bin/chmod", "-R", "u+w", path}); }
};

}  // namespace

TEST(BazelProgramTest, ShardedTestRunsEveryTestOnceAndBazelReadsItsReports) {
  if (::access(kBazel.c_str(), X_OK) != 0) GTEST_SKIP() << "bazel is not installed (Debian: bazel-bootstrap)";
  ASSERT_TRUE(tool_installed("/usr/bin/xmllint", "libxml2-utils"));
  TempDir dir;
  const WritableAtEnd writable{dir.path()};
  const std::string prefix = install(dir);
  const std::string workspace = dir / "words";
  copy_example(workspace);
  // A second target beside the example, whose tests end in each verdict.
  std::filesystem::copy_file(SOURCE_TREE "/tests/cmake/bazel/verdicts_test.cc", workspace + "/verdicts_test.cc");
  std::ofstream(workspace + "/BUILD", std::ios::app)
      << "\ncc_test(name = \"verdicts_test\", srcs = [\"verdicts_test.cc\"], copts = [\"-std=c++17\"],\n"
         "        shard_count = 2, deps = [\"@runner//:main\"])\n";

  // --batch: no server stays behind, whatever happens to this test.
  std::vector<std::string> argv = {kBazel, "--batch", "--output_user_root=" + dir / "bazel-root", "--nohome_rc",
                                   "test", "//:all", "--keep_going", "--repo_env=RUNNER_PREFIX=" + prefix,
                                   "--repo_env=CC=" CXX_PATH, "--test_output=errors"};
  for (const std::string& flag : words(PACKAGE_TEST_FLAGS)) {
    argv.push_back("--copt=" + flag);
    argv.push_back("--linkopt=" + flag);
  }
  const ProgramRun tested = run_command(argv, workspace, {"HOME=" + dir / "home"});
  // 3: everything built, and a test failed (the one meant to).
  ASSERT_TRUE(tested.exited_with(3)) << output_of(tested);
  const std::string summary = output_of(tested);
  EXPECT_TRUE(std::regex_search(summary, std::regex(R"(//:words_test +PASSED)"))) << summary;
  EXPECT_TRUE(std::regex_search(summary, std::regex(R"(//:verdicts_test +FAILED in 1 out of 2)"))) << summary;

  struct Target {
    std::string name;
    int shards;
    std::map<std::string, std::string> expected;
  };
  const std::vector<Target> targets = {
      {"words_test",
       3,
       {{"words::empty", "passed"},
        {"words::one", "passed"},
        {"words::two", "passed"},
        {"words::three", "passed"},
        {"words::four", "passed"}}},
      {"verdicts_test", 2, {{"verdicts::passes", "passed"}, {"verdicts::fails", "failed"}, {"verdicts::ignored", "skipped"}}},
  };
  for (const Target& target : targets) {
    std::map<std::string, std::string> seen;
    for (int shard = 1; shard <= target.shards; ++shard) {
      const std::string logs = workspace + "/bazel-testlogs/" + target.name + "/shard_" + std::to_string(shard) +
                               "_of_" + std::to_string(target.shards);
      // Bazel keeps the shard status file only when the test created it: sharding supported.
      EXPECT_TRUE(exists(logs + "/test.shard")) << logs;
      const ProgramRun parsed = run_checker("xmllint", {"xmllint", "--noout", logs + "/test.xml"});
      EXPECT_TRUE(parsed.exited_with(0)) << logs << ": " << parsed.err;
      const std::map<std::string, std::string> shard_verdicts = verdicts(logs + "/test.xml");
      // Round robin over the names in order gives each shard a test here.
      EXPECT_FALSE(shard_verdicts.empty()) << read_file(logs + "/test.xml");
      for (const auto& [name, verdict] : shard_verdicts) seen[name] += verdict;
    }
    // Each test once, across the shards, with its own verdict (a second run would double it).
    EXPECT_EQ(seen, target.expected) << target.name;
  }
}
