// The installed package: a scratch install of this build tree, the consumer example and
// the discovery programs built against it, and their tests run through ctest.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"
#include "scratch_install.h"

namespace {

const std::string kSource = SOURCE_TREE;

// Pins the generator, the build tool, the compiler and the flags, so that a project is configured
// the same way whatever the machine's defaults are. The result is handed back unchecked: each
// caller decides what a failure means to it.
ProgramRun configure(const std::string& source, const std::string& build, const std::string& prefix,
                     std::vector<std::string> more = {}) {
  std::vector<std::string> argv = {CMAKE_PATH, "-G", "Ninja", "-S", source, "-B", build,
                                   "-DCMAKE_MAKE_PROGRAM=" NINJA_PATH, "-DCMAKE_CXX_COMPILER=" CXX_PATH,
                                   "-DCMAKE_CXX_FLAGS=" PACKAGE_TEST_FLAGS, "-DCMAKE_PREFIX_PATH=" + prefix};
  // Appended last, so that a caller's definitions follow the common ones.
  argv.insert(argv.end(), more.begin(), more.end());
  return run_command(argv);
}

// Without targets, CMake builds the project's default one. Like configure, it leaves the exit
// status to the caller, as some tests want the build to fail.
ProgramRun build(const std::string& build, std::vector<std::string> targets = {}) {
  std::vector<std::string> argv = {CMAKE_PATH, "--build", build, "--parallel", "2"};
  for (const std::string& target : targets) {
    argv.push_back("--target");
    argv.push_back(target);
  }
  return run_command(argv);
}

// Configures the consumer example in `tree`, builds it and runs its tests through ctest,
// expecting all six to pass; ctest's run, or nothing when a step before it failed.
std::optional<ProgramRun> consumer_tested(const std::string& tree, const std::string& prefix,
                                          std::vector<std::string> more = {}) {
  const ProgramRun configured = configure(kSource + "/examples/consumer", tree, prefix, std::move(more));
  EXPECT_TRUE(configured.exited_with(0)) << output_of(configured);
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded first
  // and the function left by hand.
  if (!configured.exited_with(0)) return std::nullopt;
  const ProgramRun built = build(tree);
  EXPECT_TRUE(built.exited_with(0)) << output_of(built);
  if (!built.exited_with(0)) return std::nullopt;
  ProgramRun tested = run_command({CTEST_PATH, "-j", "2"}, tree);
  EXPECT_TRUE(tested.exited_with(0)) << output_of(tested);
  // ctest leaves disabled tests out of this total, so the six are the enabled ones. A failed test
  // run is recorded here but its output is still returned.
  EXPECT_NE(tested.out.find("100% tests passed, 0 tests failed out of 6\n"), std::string::npos) << tested.out;
  return tested;
}

// Steps on by one character after each find, so overlapping occurrences count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t found = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++found;
  return found;
}

// True for directories as well as files. stat follows links, so a link to nothing counts as
// missing, as does a path that cannot be reached.
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Packs this build tree with `cpack -G DEB` into `dir`/deb and returns the package's path.
std::string debian_package(const TempDir& dir) {
  const std::string out = dir / "deb";
  // Runs in the build tree, where CPack finds its configuration, while -B keeps the package itself
  // in the scratch directory.
  const ProgramRun packed = run_command({CPACK_PATH, "-G", "DEB", "-B", out}, BUILD_TREE);
  EXPECT_TRUE(packed.exited_with(0)) << output_of(packed);
  // The name is spelled out in full, so a change of version, package name or architecture in the
  // packaging shows up here. The path is returned even if the file is missing; the caller's next
  // step then fails as well.
  const std::string package = out + "/librunner-dev_" RUNNER_VERSION "_amd64.deb";
  EXPECT_TRUE(exists(package)) << output_of(packed);
  return package;
}

// dpkg on a scratch root of its own, its log kept there, as root or not.
ProgramRun dpkg_in(const std::string& root, std::vector<std::string> arguments) {
  // The root needs its dpkg database and var/log directories before the first call.
  // --force-not-root lets dpkg go on without root's rights, which it would otherwise insist on.
  std::vector<std::string> argv = {"/usr/bin/dpkg", "--force-not-root", "--root=" + root,
                                   "--log=" + root + "/var/log/dpkg.log"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  RunOptions options;
  // Copied out before argv is moved from on the next statement; the other way round there would be
  // no front element to read.
  options.program = argv.front();
  options.argv = std::move(argv);
  // dpkg checks that the tools it may call are on the path.
  options.env = {"PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin", "LANG=C.UTF-8"};
  options.timeout_seconds = 120;
  return run_program(options);
}

}  // namespace

// Lists a file of each kind that is installed: headers, archives, CMake and pkg-config files, the
// manual page and the shell completions. A newly installed file has to be added by hand to be
// covered.
TEST(PackageProgramTest, InstallsTheLibraryThePackageAndTheDocumentation) {
  TempDir dir;
  const std::string prefix = install(dir);
  for (const char* file :
       {"include/runner/test.h", "include/runner/check.h", "include/runner/bench.h", "lib/librunner.a",
        "lib/librunner_main.a", "lib/cmake/runner/runnerConfig.cmake",
        "lib/cmake/runner/runnerConfigVersion.cmake", "lib/cmake/runner/RunnerDiscoverTests.cmake",
        "lib/pkgconfig/runner.pc", "lib/pkgconfig/runner_main.pc", "share/man/man1/runner.1",
        "share/bash-completion/completions/runner", "share/zsh/site-functions/_runner",
        "share/fish/vendor_completions.d/runner.fish"}) {
    EXPECT_TRUE(exists(prefix + "/" + file)) << file;
  }
  // Nothing of the harness's inside: a consumer sees the public headers only.
  EXPECT_FALSE(exists(prefix + "/include/settings"));
  EXPECT_FALSE(exists(prefix + "/include/runner/option_table.h"));
}

TEST(PackageProgramTest, ConsumerProjectPassesThroughCtestInParallel) {
  TempDir dir;
  const std::string prefix = install(dir);
  const std::string tree = dir / "consumer";
  const std::optional<ProgramRun> tested = consumer_tested(tree, prefix);
  // The optional is empty when configuring or building failed, so this has to come before it is
  // dereferenced.
  ASSERT_TRUE(tested);
  // An ignored test stays visible in ctest as a disabled one and does not vanish from the list.
  EXPECT_NE(tested->out.find("count::a whole book (Disabled)"), std::string::npos) << tested->out;
}

TEST(PackageProgramTest, ConsumerProjectBuildsTheHarnessAsAPartOfItself) {
  TempDir dir;
  // Nothing is installed into the no-prefix directory used below, so the example has to take the
  // harness from RUNNER_SOURCE_DIR.
  const std::string tree = dir / "consumer";
  // A unity build parses the standard headers once per 32 of the harness's files instead of
  // once for each: what this proves (our CMake files work inside another project, and
  // build only what it links) stays, at a quarter of the compile time, and a consumer that
  // builds this way is covered too. The library's files keep their internal names apart.
  ASSERT_TRUE(consumer_tested(tree, dir / "no-prefix",
                              {"-DRUNNER_SOURCE_DIR=" + kSource, "-DCMAKE_UNITY_BUILD=ON",
                               "-DCMAKE_UNITY_BUILD_BATCH_SIZE=32"}));
  // Only what the consumer needs was built: none of the harness's own tests or examples.
  EXPECT_FALSE(exists(tree + "/runner/tests")) << "the harness's test suite was configured";
}

TEST(PackageProgramTest, PkgConfigFilesBuildATestProgram) {
  ASSERT_TRUE(tool_installed("/usr/bin/pkg-config", "pkgconf"));
  TempDir dir;
  const std::string prefix = install(dir);
  RunOptions flags;
  flags.program = "/usr/bin/pkg-config";
  flags.argv = {"pkg-config", "--cflags", "--libs", "runner_main"};
  // Points pkg-config at the scratch install's files.
  flags.env = {"PKG_CONFIG_PATH=" + prefix + "/lib/pkgconfig"};
  const ProgramRun found = run_program(flags);
  ASSERT_TRUE(found.exited_with(0)) << found.err;

  std::vector<std::string> compile = {CXX_PATH, "-std=c++17"};
  // No shell splits the command, so each flag has to become an argument of its own.
  for (const std::string& flag : words(PACKAGE_TEST_FLAGS)) compile.push_back(flag);
  compile.insert(compile.end(), {"-o", dir / "count_tests", kSource + "/examples/consumer/count_test.cc",
                                 kSource + "/examples/consumer/words.cc"});
  // The libraries go after the sources: a linker takes from a static archive what is still
  // undefined when it gets there, so archives named first could contribute nothing.
  for (const std::string& flag : words(found.out)) compile.push_back(flag);
  const ProgramRun compiled = run_command(compile);
  ASSERT_TRUE(compiled.exited_with(0)) << output_of(compiled);
  const ProgramRun tested = run_command({dir / "count_tests"});
  EXPECT_TRUE(tested.exited_with(0)) << output_of(tested);
  // This program is built from count_test.cc alone of the example's tests, hence three passed and
  // one ignored where ctest counts six for the whole project.
  EXPECT_NE(tested.out.find("test result: ok. 3 passed; 0 failed; 1 ignored;"), std::string::npos) << tested.out;
}

// Follows the names through the whole chain: the program's listing, the tests CMake writes,
// ctest's JSON and at last the command that runs each test. A name mangled on the way shows up
// either in the summary or as a test that does not run.
TEST(PackageProgramTest, DiscoveryKeepsEveryNameAndPassesTheOptionsThrough) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  TempDir dir;
  const std::string prefix = install(dir);
  const std::string tree = dir / "discovery";
  const ProgramRun configured = configure(kSource + "/tests/cmake/discovery", tree, prefix);
  ASSERT_TRUE(configured.exited_with(0)) << output_of(configured);
  const ProgramRun built = build(tree);
  ASSERT_TRUE(built.exited_with(0)) << output_of(built);

  const ProgramRun shown = run_command({CTEST_PATH, "--show-only=json-v1"}, tree);
  ASSERT_TRUE(shown.exited_with(0)) << output_of(shown);
  // The query in the next step strips the "post:" or "pre:" prefix and the "!" suffix from each
  // ctest name, and compares the command's last argument with what is left. The program must be
  // given the bare name, after "--" so that a leading dash is not read as an option.
  const std::string json = dir.write("tests.json", shown.out);
  // Per test: its name; whether its command is the program, the extra arguments and
  // --exact -- and its own name; then DISABLED, LABELS, WORKING_DIRECTORY, ENVIRONMENT.
  const ProgramRun summary = run_command(
      {"/usr/bin/jq", "-r",
       ".tests[] | (.properties // [] | map({(.name): .value}) | add) as $p | "
       "[.name, (.command[1:] == ((if ($p.LABELS) then [\"--show-output\"] else [] end) + "
       "[\"--exact\", \"--\", (.name | sub(\"^(post:|pre:)\"; \"\") | sub(\"!$\"; \"\"))])), "
       "$p.DISABLED // false, ($p.LABELS // [] | join(\",\")), ($p.WORKING_DIRECTORY // \"\" | split(\"/\") | last), "
       "($p.ENVIRONMENT // [] | join(\",\"))] | map(tostring) | join(\" | \")",
       json});
  ASSERT_TRUE(summary.exited_with(0)) << summary.err;
  // The columns after the name: the command is as expected, the test is not disabled, then its
  // labels, the last part of its working directory and its environment.
  const std::string enabled_post = " | true | false | hostile,names | data | GREETING=hello,PLACE=here\n";
  // Names come in sorted order, not in the order the source defines them. The two "pre:" tests
  // have neither labels nor environment, so their columns are empty and the query expects no
  // --show-output in their commands.
  EXPECT_EQ(summary.out,
            "post:-a name that starts with a dash" + enabled_post +
                "post:names::${dollar} @at@ #hash $<GENEX:x> $ENV{HOME}" + enabled_post +
                "post:names::grüße, ελληνικά, 日本語" + enabled_post +
                "post:names::ignored [later] | true | true | hostile,names | data | GREETING=hello,PLACE=here\n"
                "post:names::semicolons; [brackets] ]=] ]==] and \\backslashes\\" + enabled_post +
                "post:names::spaces, \"double\" and 'single' quotes" + enabled_post +
                "post:options::benchmark runs once as a test" + enabled_post +
                "post:options::environment reaches the test" + enabled_post +
                "post:options::runs in the working directory" + enabled_post +
                "pre:ignored when ctest starts! | true | true |  | discovery | \n"
                "pre:listed when ctest starts! | true | false |  | discovery | \n");

  // -V prints each test's own output, which the counts below depend on.
  const ProgramRun tested = run_command({CTEST_PATH, "-j", "2", "-V"}, tree);
  EXPECT_TRUE(tested.exited_with(0)) << output_of(tested);
  // Each enabled test ran its own test alone, and passed.
  EXPECT_EQ(count(tested.out, ": running 1 test\n"), 9u) << tested.out;
  // Eleven tests are listed and two of them disabled, which leaves nine. The benchmark is among
  // them and counts as one passed test.
  EXPECT_EQ(count(tested.out, ": test result: ok. 1 passed; 0 failed;"), 9u) << tested.out;
  EXPECT_NE(tested.out.find("100% tests passed, 0 tests failed out of 9\n"), std::string::npos) << tested.out;
}

// A listing that cannot be relied on must stop the build or ctest, never register some of the
// tests. The message has to name the reason and the program, and carry what the program printed.
TEST(PackageProgramTest, FaultyListingsFailTheBuildWithTheProgramsOutput) {
  TempDir dir;
  const std::string prefix = install(dir);
  const std::string tree = dir / "discovery";
  const std::string program = "program: " + tree + "/fault_tests";
  struct Case {
    // Handed to the project as LISTING_FAULT.
    const char* fault;
    // When the listing is taken: after the program is built, or when ctest starts.
    const char* mode;
    std::string why;
    // Searched for as it stands, line breaks and all; for a crash it includes what went to stderr.
    std::string output;
  };
  // A name with a line break spreads over two listing lines. In the line_break case the first of
  // them, "line", has no kind after it and cannot be read. In the shaped case both halves look
  // right, "shaped: test" and "like two: test", so only the closing count gives it away: it says 2
  // tests where 3 were read.
  const Case cases[] = {
      {"crash", "POST_BUILD", "runner_discover_tests: --list failed: Subprocess aborted",
       "first: test\nabout to crash\n"},
      {"hang", "POST_BUILD", "runner_discover_tests: --list failed: Process terminated due to timeout",
       "first: test\n"},
      {"unreadable_line", "POST_BUILD", "runner_discover_tests: cannot read the listing line \"not a listing line\"",
       "first: test\nnot a listing line\n\n2 tests, 0 benchmarks\n"},
      {"line_break", "POST_BUILD", "runner_discover_tests: cannot read the listing line \"line\"",
       "fine: test\nline\nbreak: test: test\n\n2 tests, 0 benchmarks\n"},
      {"shaped_line_break", "POST_BUILD",
       "runner_discover_tests: the listing counts 2 tests, 0 benchmarks, but holds 3 tests and 0 benchmarks",
       "fine: test\nshaped: test\nlike two: test\n\n2 tests, 0 benchmarks\n"},
      {"crash", "PRE_TEST", "runner_discover_tests: --list failed: Subprocess aborted",
       "first: test\nabout to crash\n"},
  };
  for (const Case& fault : cases) {
    // The same tree is configured again for each case, so both settings are passed every time to
    // replace the cached ones.
    const ProgramRun configured = configure(kSource + "/tests/cmake/discovery", tree, prefix,
                                            {std::string("-DLISTING_FAULT=") + fault.fault,
                                             std::string("-DFAULT_MODE=") + fault.mode});
    ASSERT_TRUE(configured.exited_with(0)) << output_of(configured);
    ProgramRun failed;
    // With POST_BUILD the listing is part of the build, so the build itself has to fail.
    if (std::string(fault.mode) == "POST_BUILD") {
      failed = build(tree, {"fault_tests_runner_tests"});
    } else {
      // With PRE_TEST the build must succeed, as the program is not listed yet. ctest -N then
      // takes the listing, without running a test, and is the step that has to fail.
      const ProgramRun built = build(tree, {"fault_tests"});
      ASSERT_TRUE(built.exited_with(0)) << output_of(built);
      failed = run_command({CTEST_PATH, "-N"}, tree);
    }
    EXPECT_FALSE(failed.exited_with(0)) << fault.fault;
    // CMake refills the message's words; the output comes as the program wrote it.
    std::string message = output_of(failed);
    // Joins the lines CMake wrapped and indented, by turning a line break with two spaces into one
    // space. The search for the program's output below uses the raw text, because this would join
    // its lines too.
    for (std::size_t at = message.find("\n  "); at != std::string::npos; at = message.find("\n  ", at)) {
      message.replace(at, 3, " ");
    }
    EXPECT_NE(message.find(fault.why), std::string::npos) << fault.fault << ":\n" << output_of(failed);
    EXPECT_NE(message.find(program), std::string::npos) << fault.fault << ":\n" << output_of(failed);
    EXPECT_NE(output_of(failed).find(fault.output), std::string::npos) << fault.fault << ":\n" << output_of(failed);
  }
}

TEST(PackageProgramTest, DebianPackageInstallsServesTheConsumerAndRemovesCleanly) {
  TempDir dir;
  const std::string package = debian_package(dir);
  const std::string root = dir / "root";
  // The least dpkg needs to work in an empty root, together with the empty status file below,
  // which stands for a system with no packages.
  const ProgramRun made = run_command({"/bin/mkdir", "-p", root + "/var/lib/dpkg/updates", root + "/var/lib/dpkg/info",
                                       root + "/var/log"});
  ASSERT_TRUE(made.exited_with(0)) << made.err;
  dir.write("root/var/lib/dpkg/status", "");
  // Its dependency, the compiler the archives were built with, is the machine's own.
  const ProgramRun installed = dpkg_in(root, {"--force-depends", "-i", package});
  ASSERT_TRUE(installed.exited_with(0)) << output_of(installed);
  // The package's files lie under this directory and not under /usr itself, so the consumer build
  // further down also shows that the package works from another place.
  const std::string usr = root + "/usr";
  for (const char* file :
       {"include/runner/test.h", "lib/librunner.a", "lib/librunner_main.a", "lib/cmake/runner/runnerConfig.cmake",
        "lib/pkgconfig/runner.pc", "lib/pkgconfig/runner_main.pc", "share/man/man1/runner.1.gz",
        "share/bash-completion/completions/runner", "share/zsh/site-functions/_runner",
        "share/fish/vendor_completions.d/runner.fish", "share/doc/librunner-dev/copyright",
        "share/doc/librunner-dev/changelog.gz"}) {
    EXPECT_TRUE(exists(usr + "/" + file)) << file;
  }
  // The archives come without debug information, whatever the build tree was built with.
  const ProgramRun sections = run_command({"/usr/bin/readelf", "-S", "-W", usr + "/lib/librunner.a"});
  ASSERT_TRUE(sections.exited_with(0)) << sections.err;
  // Shows that readelf did list sections; without it, empty output would pass the check for
  // missing debug information.
  EXPECT_NE(sections.out.find(" .text"), std::string::npos);
  EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos);

  const std::string tree = dir / "consumer";
  // Has to run before the removal below, while the package's files are still there.
  ASSERT_TRUE(consumer_tested(tree, usr));

  const ProgramRun removed = dpkg_in(root, {"-r", "librunner-dev"});
  ASSERT_TRUE(removed.exited_with(0)) << output_of(removed);
  // Nothing is left but dpkg's own records.
  const ProgramRun left = run_command({"/usr/bin/find", root, "-mindepth", "1", "-not", "-path", root + "/var*"});
  EXPECT_TRUE(left.exited_with(0)) << left.err;
  // find lists directories too, so an empty one left behind by the package also fails this.
  EXPECT_EQ(left.out, "");
  // Asking for the status must fail: the package is to be gone from dpkg's database as well, not
  // merely from the disk.
  const ProgramRun status = dpkg_in(root, {"-s", "librunner-dev"});
  EXPECT_FALSE(status.exited_with(0)) << status.out;
}

TEST(PackageProgramTest, DebianPackagePassesLintian) {
  ASSERT_TRUE(tool_installed("/usr/bin/lintian", "lintian"));
  TempDir dir;
  const std::string package = debian_package(dir);
  // Warnings do not fail the run; errors do, and the output is searched for their "E: " mark as
  // well.
  const ProgramRun checked = run_command({"/usr/bin/lintian", "--fail-on", "error", package});
  EXPECT_TRUE(checked.exited_with(0)) << output_of(checked);
  EXPECT_EQ(checked.out.find("E: "), std::string::npos) << checked.out;
}

TEST(PackageProgramTest, InstallPresetBuildsOnlyTheOptimisedLibraryWithoutGoogleTest) {
  TempDir dir;
  const std::string tree = dir / "install";
  // Runs in the source tree, since a preset is looked up there, while -B moves the build into the
  // scratch directory. Disabling the GTest package makes CMake treat it as not found, so a preset
  // that required it would fail to configure.
  const ProgramRun configured = run_command(
      {CMAKE_PATH, "--preset", "install", "-B", tree, "-DCMAKE_MAKE_PROGRAM=" NINJA_PATH,
       "-DCMAKE_CXX_COMPILER=" CXX_PATH, "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"},
      kSource);
  ASSERT_TRUE(configured.exited_with(0)) << output_of(configured);
  // Prints the commands Ninja would run for everything, without running them, so the test learns
  // what would be built and with which flags at no compile time.
  const ProgramRun commands = run_command({NINJA_PATH, "-C", tree, "-t", "commands", "all"});
  ASSERT_TRUE(commands.exited_with(0)) << output_of(commands);
  for (const char* built : {"src/librunner.a", "src/librunner_main.a", "generate_docs"}) {
    EXPECT_NE(commands.out.find(built), std::string::npos) << built << " is not built:\n" << commands.out;
  }
  // The spaces around -g match the flag alone and not a longer one that begins with it.
  for (const char* left_out : {"/tests/", "/examples/", "src/entry/main.cc", " -g "}) {
    EXPECT_EQ(commands.out.find(left_out), std::string::npos) << left_out << " is built:\n" << commands.out;
  }
  EXPECT_NE(commands.out.find(" -O3 "), std::string::npos) << commands.out;
}
