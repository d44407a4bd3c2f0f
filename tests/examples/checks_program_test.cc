// checks_tests, the example of what failed checks say, mocking_tests, a mocking library
// failing tests through the harness, and context_tests, context shown with failures, in
// every format.

#include <gtest/gtest.h>

#include "support/golden.h"
#include "support/run_program.h"

namespace {

void expect_every_format(const char* program, const std::string& name,
                         const std::vector<std::string>& mode = {}) {
  std::vector<std::string> serial = {"--test-threads", "1", "-Z", "unstable-options"};
  serial.insert(serial.end(), mode.begin(), mode.end());
  const struct {
    std::vector<std::string> format;
    const char* golden;
  } cases[] = {
      {{}, "_pretty.txt"},
      {{"-q"}, "_terse.txt"},
      {{"--format", "json"}, "_json.txt"},
      {{"--format", "junit"}, "_junit.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(name + c.golden);
    RunOptions options;
    options.program = program;
    options.argv = {name + "_tests"};
    options.argv.insert(options.argv.end(), serial.begin(), serial.end());
    options.argv.insert(options.argv.end(), c.format.begin(), c.format.end());
    options.env = {"UNSTABLE_BOOTSTRAP=1"};
    const ProgramRun run = run_program(options);
    EXPECT_TRUE(run.exited_with(101)) << run.status << " " << run.err;
    EXPECT_EQ(run.err, "");
    expect_golden(mask_times(run.out), "examples/golden/" + name + c.golden);
  }
}

}  // namespace

TEST(ChecksGoldenTest, EveryFormat) { expect_every_format(CHECKS_TESTS_PATH, "checks"); }

TEST(MockingGoldenTest, EveryFormat) { expect_every_format(MOCKING_TESTS_PATH, "mocking"); }

TEST(ContextGoldenTest, EveryFormat) { expect_every_format(CONTEXT_TESTS_PATH, "context"); }

// Context is per thread there too: the harness's threads run the tests.
TEST(ContextGoldenTest, EveryFormatInProcess) {
  expect_every_format(CONTEXT_TESTS_PATH, "context", {"--force-run-in-process"});
}
