// A program built with coverage leaves the same counts whether its tests ran in worker
// processes or in-process: with GCC's gcov and with clang's source-based coverage.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

const std::string kSources = COVERAGE_SOURCES;
const std::string kClang = "/usr/bin/clang++-14";
const std::string kProfdata = "/usr/bin/llvm-profdata-14";
const std::string kLlvmCov = "/usr/bin/llvm-cov-14";

struct Mode {
  const char* name;
  std::vector<std::string> args;
  const char* summary;
};

// The test that calls exit would end an in-process run, so it runs alone.
const Mode kModes[] = {
    {"in-process", {"--force-run-in-process", "--skip", "with_exit"}, "5 passed; 1 failed;"},
    {"one worker", {"--test-threads", "1", "--skip", "with_exit"}, "5 passed; 1 failed;"},
    {"two workers", {"--test-threads", "2", "--skip", "with_exit"}, "5 passed; 1 failed;"},
};
const Mode kExitInWorker = {"exit", {"--exact", "coverage::ends_its_worker_with_exit"}, "0 passed; 1 failed;"};

ProgramRun run_command(std::vector<std::string> argv, std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = argv.front();
  options.argv = std::move(argv);
  options.env = std::move(env);
  options.env.push_back("PATH=/usr/bin:/bin");
  options.timeout_seconds = 300;
  return run_program(options);
}

std::string output_of(const ProgramRun& run) { return run.out + run.err; }

// One mode's run of the fixture; a failing test makes each end with 101.
void run_fixture(const std::string& program, const Mode& mode, std::vector<std::string> env) {
  std::vector<std::string> argv = {program, "-Z", "unstable-options", "--format", "terse"};
  argv.insert(argv.end(), mode.args.begin(), mode.args.end());
  env.push_back("UNSTABLE_BOOTSTRAP=1");
  const ProgramRun run = run_command(argv, std::move(env));
  ASSERT_TRUE(run.exited_with(101)) << output_of(run);
  ASSERT_NE(run.out.find(mode.summary), std::string::npos) << run.out;
}

// The line of subject.cc that holds `text`.
std::size_t subject_line(const std::string& text) {
  std::ifstream source(kSources + "/subject.cc");
  std::size_t number = 1;
  for (std::string line; std::getline(source, line); ++number) {
    if (line.find(text) != std::string::npos) return number;
  }
  return 0;
}

// Whether subject.cc's line holding `text` was counted `times` times.
::testing::AssertionResult counted(const std::string& counts, const char* text, int times) {
  const std::string line = "subject.cc:" + std::to_string(subject_line(text)) + " " + std::to_string(times) + "\n";
  if (counts.find(line) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no " << line << "in\n" << counts;
}

// The counts of each mode, in-process first, then those of the worker that called exit.
// classify() is called by three tests and once at start: each of its lines is counted as
// often as they reach it.
void expect_same_counts(const std::vector<std::string>& counts, const std::string& exit_counts) {
  const std::string& in_process = counts.front();
  for (std::size_t mode = 1; mode < counts.size(); ++mode) {
    EXPECT_EQ(counts[mode], in_process) << kModes[mode].name;
  }
  EXPECT_TRUE(counted(in_process, "value < 0", 4));
  EXPECT_TRUE(counted(in_process, "value == 0", 3));
  EXPECT_TRUE(counted(in_process, "return 1;", 2));
  EXPECT_TRUE(counted(exit_counts, "value < 0", 2));
  EXPECT_TRUE(counted(exit_counts, "return 1;", 1));
}

// "file:line count" for each line of the fixture's own files that gcov counted.
std::string gcov_counts(const std::string& prefix) {
  // The runtime writes the data below GCOV_PREFIX; gcov wants the notes beside it.
  const std::string objects = COVERAGE_OBJECTS;
  const std::string data = prefix + objects;
  std::string reports;
  for (const char* source : {"coverage_tests.cc", "subject.cc"}) {
    const std::string notes = std::string(source) + ".gcno";
    std::filesystem::copy_file(objects + "/" + notes, data + "/" + notes,
                               std::filesystem::copy_options::overwrite_existing);
    const ProgramRun report =
        run_command({"/usr/bin/gcov", "--stdout", "--json-format", "--object-directory", data,
                     data + "/" + source + ".gcda"});
    if (!report.exited_with(0)) return "<gcov failed> " + output_of(report);
    reports += report.out;
  }
  std::ofstream(prefix + "/reports.json") << reports;
  const ProgramRun lines = run_command(
      {"/usr/bin/jq", "-r",
       ".files[] | select(.file | test(\"(coverage_tests|subject)[.]cc$\")) | (.file | split(\"/\") | last) as $f"
       " | .lines[] | \"\\($f):\\(.line_number) \\(.count)\"",
       prefix + "/reports.json"});
  return lines.exited_with(0) ? lines.out : "<jq failed> " + output_of(lines);
}

// The same from an llvm-cov export in lcov form.
std::string llvm_counts(const std::string& program, const std::string& raw) {
  const ProgramRun merged = run_command({kProfdata, "merge", "-o", raw + ".profdata", raw});
  if (!merged.exited_with(0)) return "<llvm-profdata failed> " + output_of(merged);
  const ProgramRun exported =
      run_command({kLlvmCov, "export", "-format=lcov", "-instr-profile=" + raw + ".profdata", program});
  if (!exported.exited_with(0)) return "<llvm-cov failed> " + output_of(exported);
  std::istringstream lcov(exported.out);
  std::string counts;
  std::string file;
  for (std::string line; std::getline(lcov, line);) {
    if (line.starts_with("SF:")) {
      file = std::filesystem::path(line.substr(3)).filename();
    } else if (line.starts_with("DA:") && (file == "coverage_tests.cc" || file == "subject.cc")) {
      const std::size_t comma = line.find(',');
      counts += file + ":" + line.substr(3, comma - 3) + " " + line.substr(comma + 1) + "\n";
    }
  }
  return counts;
}

}  // namespace

TEST(CoverageProgramTest, GcovCountsOfWorkersEqualThoseOfAnInProcessRun) {
  ASSERT_TRUE(tool_installed("/usr/bin/gcov", "gcc"));
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  const std::string program = std::string(FIXTURE_DIR) + "/coverage_tests";
  std::vector<std::string> counts;
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    TempDir dir;
    run_fixture(program, mode, {"GCOV_PREFIX=" + dir.path()});
    counts.push_back(gcov_counts(dir.path()));
  }
  TempDir dir;
  run_fixture(program, kExitInWorker, {"GCOV_PREFIX=" + dir.path()});
  expect_same_counts(counts, gcov_counts(dir.path()));
}

TEST(CoverageProgramTest, ClangCountsOfWorkersEqualThoseOfAnInProcessRun) {
  ASSERT_TRUE(tool_installed(kClang.c_str(), "clang-14"));
  ASSERT_TRUE(tool_installed(kProfdata.c_str(), "llvm-14"));
  ASSERT_TRUE(tool_installed(kLlvmCov.c_str(), "llvm-14"));
  TempDir dir;
  const std::string program = dir / "coverage_tests";
  std::vector<std::string> compile = {kClang, "-std=c++2b", "-fprofile-instr-generate", "-fcoverage-mapping",
                                      "-I", RUNNER_INCLUDE, "-o", program, kSources + "/coverage_tests.cc",
                                      kSources + "/subject.cc"};
  std::istringstream flags(COVERAGE_CLANG_FLAGS " " RUNNER_ARCHIVES);
  for (std::string flag; flags >> flag;) compile.push_back(flag);
  compile.push_back("-pthread");
  if (RUNNER_LINKS_BACKTRACE) compile.push_back("-lbacktrace");
  const ProgramRun compiled = run_command(compile);
  ASSERT_TRUE(compiled.exited_with(0)) << output_of(compiled);

  std::vector<std::string> counts;
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const std::string raw = dir / (std::string(mode.name) + ".profraw");
    run_fixture(program, mode, {"LLVM_PROFILE_FILE=" + raw});
    counts.push_back(llvm_counts(program, raw));
  }
  const std::string raw = dir / "exit.profraw";
  run_fixture(program, kExitInWorker, {"LLVM_PROFILE_FILE=" + raw});
  expect_same_counts(counts, llvm_counts(program, raw));
}
