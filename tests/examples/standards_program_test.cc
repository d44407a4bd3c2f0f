// The examples built as a consumer on an older standard would build them: the public
// headers and the built libraries are all they get, under C++17 and C++20, with g++
// and clang, with every warning an error.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

// Root of the source tree, set by the build. Headers are taken from its include directory and
// sources from examples.
const std::string kSource = SOURCE_TREE;

// A program to build and what its run must give. Sources are relative to the examples directory.
// Each row sets either `reference` or `expected` and leaves the other null.
struct Example {
  const char* name;
  std::vector<const char*> sources;
  // The program built with the library's own standard, whose run this one must match;
  // nullptr: `expected` is the summary instead.
  const char* reference;
  const char* expected;
  int status;
};

// The consumer's expected text ends with "filtered out; ", space included, because summary() cuts
// right before "finished in".
const Example kExamples[] = {
    {"demo",
     {"demo/arithmetic_test.cc", "demo/crash_test.cc", "demo/marks_test.cc", "demo/output_test.cc",
      "demo/timing_test.cc"},
     DEMO_TESTS_PATH, nullptr, 101},
    {"checks", {"checks/matchers_test.cc", "checks/values_test.cc"}, CHECKS_TESTS_PATH, nullptr, 101},
    {"consumer",
     {"consumer/count_test.cc", "consumer/split_test.cc", "consumer/words.cc"},
     nullptr, "test result: ok. 6 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out; ", 0},
};

// Splits a list of flags from the build at spaces. The space added at the end flushes the last
// word, and runs of spaces give no empty words: "-a  -b" becomes {"-a", "-b"}. Quotes aren't
// understood, so a path with a space would be split.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::string word;
  for (const char c : text + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      found.push_back(word);
      word.clear();
    }
  }
  return found;
}

// Serves the compilers as well as the built programs, so the time limit has to leave room for a
// compile. `args` excludes the program, which is put in as argv[0] here.
ProgramRun run(const std::string& program, std::vector<std::string> args) {
  RunOptions options;
  options.program = program;
  options.argv = {program};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8"};
  options.timeout_seconds = 300;
  return run_program(options);
}

// The closing line without its time.
std::string summary(const std::string& out) {
  // The last match is taken, so the same words printed earlier by a test don't count.
  const std::size_t start = out.rfind("test result: ");
  if (start == std::string::npos) return "";
  // If "finished in" is missing, the length is larger than what remains and substr stops at the
  // end of the text.
  return out.substr(start, out.find("finished in", start) - start);
}

class StandardsProgramTest : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

}  // namespace

// Builds each example with one compiler and standard, runs it, then compares it with its reference
// program or its fixed summary.
TEST_P(StandardsProgramTest, ExamplesBuildAndRunAsBefore) {
  const auto [compiler, standard] = GetParam();
  ASSERT_TRUE(tool_installed(compiler, std::string(compiler).find("clang") != std::string::npos ? "clang-14" : "g++"));
  if (std::string(PACKAGE_TEST_FLAGS).size() > 0 && std::string(compiler).find("clang") != std::string::npos) {
    GTEST_SKIP() << "a library built with GCC's sanitizers links only with GCC's runtimes";
  }
  TempDir dir;
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    const std::string program = dir / example.name;
    std::vector<std::string> compile = {compiler, std::string("-std=") + standard, "-Wall", "-Wextra",
                                        "-Wpedantic", "-Werror", "-I", kSource + "/include", "-o", program};
    for (const std::string& flag : words(PACKAGE_TEST_FLAGS)) compile.push_back(flag);
    for (const char* source : example.sources) compile.push_back(kSource + "/examples/" + source);
    // Libraries come after the sources, since a linker takes symbols from a static archive only
    // for references it has already seen.
    for (const std::string& library : words(RUNNER_LIBRARIES)) compile.push_back(library);
    // Starts at begin() + 1 because run() puts the compiler in as argv[0] itself.
    const ProgramRun compiled = run(compile.front(), {compile.begin() + 1, compile.end()});
    // An ASSERT, as there is no program to run after a failed compile. The errors are cut to 4000
    // characters.
    ASSERT_TRUE(compiled.exited_with(0)) << compiled.err.substr(0, 4000);

    const ProgramRun ran = run(program, {});
    EXPECT_TRUE(ran.exited_with(example.status)) << ran.status << ran.err;
    if (example.reference != nullptr) {
      // The listing compares names and order, and the summary below compares the counts.
      EXPECT_EQ(run(program, {"--list"}).out, run(example.reference, {"--list"}).out);
      EXPECT_EQ(summary(ran.out), summary(run(example.reference, {}).out));
      EXPECT_NE(summary(ran.out), "");
    } else {
      EXPECT_EQ(summary(ran.out), example.expected) << ran.out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CompilersAndStandards, StandardsProgramTest,
                         ::testing::Combine(::testing::Values("/usr/bin/g++", "/usr/bin/clang++-14"),
                                            ::testing::Values("c++17", "c++20")),
                         [](const auto& info) {
                           // Drops the 9 characters of "/usr/bin/", so a new compiler path must
                           // start with that directory too.
                           std::string name = std::string(std::get<0>(info.param)).substr(9) + "_" +
                                              std::get<1>(info.param);
                           // GoogleTest allows only letters, digits and underscores here:
                           // "clang++-14_c++17" becomes "clang___14_c__17". The cast is needed
                           // because isalnum is undefined for negative values.
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });
