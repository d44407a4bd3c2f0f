// Tests run in worker processes: whatever a test does to its process, it fails or
// passes alone, the run goes on, and nothing is left behind on any way out.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tools.h"

namespace {

const std::string kFixtures = FIXTURE_DIR;

RunOptions process_tests(std::vector<std::string> args, std::vector<std::string> env = {}) {
  RunOptions options;
  options.program = kFixtures + "/process_tests";
  options.argv = {"process_tests", "-Z", "unstable-options"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = std::move(env);
  options.env.push_back("UNSTABLE_BOOTSTRAP=1");
  options.env.push_back("PATH=/usr/bin:/bin");
  return options;
}

// The result event of `name` in a JSON run. Plain searching: the lines can be megabytes.
std::string result_line(const std::string& events, const std::string& name) {
  const std::string named = "\"name\": \"" + name + "\"";
  for (std::size_t start = 0; start < events.size();) {
    const std::size_t end = events.find('\n', start);
    const std::string_view line = std::string_view(events).substr(start, end - start);
    const bool event = line.starts_with("{ \"type\": \"test\", \"event\": \"") ||
                       line.starts_with("{ \"type\": \"bench\", \"event\": \"");
    if (event && line.find("\"event\": \"started\"") == std::string_view::npos &&
        line.find(named) != std::string_view::npos) {
      return std::string(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "<no result for " + name + ">";
}

// jq's verdict on every line of `path` being a JSON object.
ProgramRun run_jq(const std::string& path) {
  RunOptions options;
  options.program = "/usr/bin/jq";
  options.argv = {"jq", "-e", "type == \"object\"", path};
  return run_program(options);
}

bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const std::size_t state = text.rfind(')') + 2;
  return state < text.size() && text[state] != 'Z';
}

std::vector<pid_t> pids_in(const std::string& path) {
  std::vector<pid_t> pids;
  std::ifstream file(path);
  for (pid_t pid; file >> pid;) pids.push_back(pid);
  return pids;
}

}  // namespace

TEST(ProcessIsolationTest, EveryMisbehaviourStaysWithItsTest) {
  for (const char* threads : {"1", "3"}) {
    TempDir dir;
    RunOptions options = process_tests({"--format", "json", "--ensure-time", "--test-threads", threads},
                                       {"TEST_TIME_UNIT=200,400", "LEFT_BEHIND=" + dir / "left"});
    const ProgramRun run = run_program(options);
    SCOPED_TRACE(std::string("threads ") + threads);
    EXPECT_TRUE(run.exited_with(101)) << run.err;
    EXPECT_EQ(run.err, "");
    const std::pair<const char*, const char*> expected[] = {
        {"process::blocks_and_ignores_signals", R"("event": "ok")"},
        // A later test in the same worker finds the signal handling it started with.
        {"process::starts_with_signals_as_they_were", R"("event": "ok")"},
        {"process::leaves_a_child_holding_the_output", R"("event": "ok")"},
        {"process::leaves_a_child_in_a_session_of_its_own", R"("event": "ok")"},
        {"process::closes_the_standard_descriptors", R"("message": "tests/exec/fixtures/process_tests.cc:)"},
        // The next test in the same worker has its descriptors back.
        {"process::runs_after_the_descriptors_were_closed", R"("stdout": "stdout works again\nstderr too\n)"},
        {"process::floods_both_streams", R"(bytes of output omitted ...]\n)"},
        {"process::hangs",
         R"("reason": "time limit exceeded", "message": "test did not finish within 4000 ms, ten times its critical time, and was stopped")"},
        {"process::writes_bytes_that_are_not_utf8", R"("stdout": "bad \ufffd\ufffd bytes\n)"},
        {"process::dies_of_sigpipe", R"x("message": "test ended its process: signal SIGPIPE (Broken pipe)")x"},
        // Its result is there (twenty forks may outlast the time limit under the sanitizers).
        {"process::forks_twenty_sleeping_children", R"("name": "process::forks_twenty_sleeping_children")"},
        {"process::exits_after_leaving_a_flooding_child",
         R"("message": "test ended its process: exit status 0")"},
    };
    for (const auto& [name, part] : expected) {
      const std::string line = result_line(run.out, name);
      EXPECT_NE(line.find(part), std::string::npos) << line;
    }
    EXPECT_LT(run.out.size(), 8u << 20) << "a flood is cut to what the report shows";
    const std::vector<pid_t> left = pids_in(dir / "left");
    EXPECT_EQ(left.size(), 24u);
    for (const pid_t pid : left) EXPECT_FALSE(running(pid)) << pid << " was left running";
  }
}

TEST(ProcessIsolationTest, AnEndingSignalToTheHarnessEndsEveryProcess) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(::sigabbrev_np(signal_number));
    TempDir dir;
    RunOptions options = process_tests({"--test-threads", "3", "--format", "json", "leaves", "hangs", "forks"},
                                       {"LEFT_BEHIND=" + dir / "left"});
    // Once the sleepers, the twenty children and the hanging test are there.
    options.signal_when = [&] { return pids_in(dir / "left").size() == 23; };
    options.send_signal = signal_number;
    const ProgramRun run = run_program(options);
    EXPECT_EQ(run.signal, signal_number);
    const std::vector<pid_t> left = pids_in(dir / "left");
    EXPECT_EQ(left.size(), 23u) << "the sleepers, the children and the hanging test's worker";
    for (const pid_t pid : left) EXPECT_FALSE(running(pid)) << pid << " was left running";
    // The report so far is whole lines, each of them an event.
    ASSERT_TRUE(run.out.ends_with("\n")) << run.out;
    const ProgramRun parsed = run_jq(dir.write("events.json", run.out));
    EXPECT_TRUE(parsed.exited_with(0)) << parsed.err << run.out;
  }
}

TEST(ProcessIsolationTest, AnEndingSignalToAnInProcessRunEndsWhatItsTestsStarted) {
  ASSERT_TRUE(tool_installed("/usr/bin/jq", "jq"));
  for (const char* threads : {"1", "2"}) {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(::sigabbrev_np(signal_number)) + ", threads " + threads);
      TempDir dir;
      RunOptions options = process_tests({"--force-run-in-process", "--test-threads", threads, "--format", "json",
                                          "--ignored", "sleeps_after_starting_children"},
                                         {"LEFT_BEHIND=" + dir / "left"});
      // Three processes from each test running at once.
      const std::size_t expected = std::string(threads) == "1" ? 3 : 6;
      options.signal_when = [&] { return pids_in(dir / "left").size() == expected; };
      options.send_signal = signal_number;
      const ProgramRun run = run_program(options);
      EXPECT_EQ(run.signal, signal_number) << run.err;
      const std::vector<pid_t> left = pids_in(dir / "left");
      EXPECT_EQ(left.size(), expected);
      for (const pid_t pid : left) {
        EXPECT_FALSE(running(pid)) << pid << " was left running";
        // Ours, recorded a moment ago: not left to outlive this test when it fails.
        if (running(pid)) ::kill(pid, SIGKILL);
      }
      ASSERT_TRUE(run.out.ends_with("\n")) << run.out;
      const ProgramRun parsed = run_jq(dir.write("events.json", run.out));
      EXPECT_TRUE(parsed.exited_with(0)) << parsed.err << run.out;
    }
  }
}

// Results are held for a moment before they are written; a process that ends by a
// test's signal writes them first.
TEST(ProcessIsolationTest, AnInProcessRunEndedByATestsSignalKeepsTheResultsBeforeIt) {
  const std::pair<const char*, int> cases[] = {
      {"c_aborts", SIGABRT}, {"c_traps", SIGILL}, {"c_terminates", SIGTERM}};
  for (const auto& [crash, signal_number] : cases) {
    SCOPED_TRACE(crash);
    std::vector<std::string> args{"--force-run-in-process", "--test-threads", "1", "--ignored", "process::crash::"};
    for (const auto& [other, unused] : cases) {
      if (other != crash) args.insert(args.end(), {"--skip", other});
    }
    const ProgramRun run = run_program(process_tests(args));
    EXPECT_EQ(run.signal, signal_number) << run.err;
    // Names are padded to the longest, a_passes and b_passes or the last.
    const std::size_t longest = std::max(std::strlen("a_passes"), std::strlen(crash));
    const auto padded = [&](std::string name) { return name + std::string(longest - name.size(), ' '); };
    EXPECT_EQ(run.out, "\nrunning 3 tests\ntest process::crash::" + padded("a_passes") + " ... ok\n" +
                           "test process::crash::" + padded("b_passes") + " ... ok\n" + "test process::crash::" +
                           padded(crash) + " ... ")
        << run.err;
  }
}

TEST(ProcessIsolationTest, ARunThatEndsEarlyLeavesNothingRunning) {
  struct Case {
    const char* how;
    std::vector<std::string> args;
    const char* wait_for;
    std::size_t close_stdout_after;
  };
  const Case cases[] = {
      // A test fails once two processes have been left behind by tests that passed; the
      // run starts nothing more and ends (tests still running would be waited for, as
      // in-process, so none hangs here).
      {"fail-fast", {"--fail-fast", "--test-threads", "3", "leaves", "waits"}, "2", 0},
      // The reader goes away after its first read, while a test hangs; the failing test
      // waits for that, so its result is written to nobody.
      {"broken stdout", {"--test-threads", "3", "leaves", "hangs", "waits"}, "3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    std::vector<std::string> env{"LEFT_BEHIND=" + dir / "left", std::string("WAIT_FOR_LEFT=") + c.wait_for};
    if (c.close_stdout_after != 0) env.push_back("WAIT_FOR_FILE=" + dir / "reader_gone");
    RunOptions options = process_tests(c.args, env);
    options.close_stdout_after = c.close_stdout_after;
    options.after_stdout_closed = [&] { dir.write("reader_gone", ""); };
    const ProgramRun run = run_program(options);
    EXPECT_TRUE(run.exited_with(101)) << run.out << run.err;
    const std::vector<pid_t> left = pids_in(dir / "left");
    EXPECT_FALSE(left.empty());
    for (const pid_t pid : left) EXPECT_FALSE(running(pid)) << pid << " was left running";
  }
}

TEST(ProcessIsolationTest, AWorkerThatCannotStartFailsItsTestAndTheRunGoesOn) {
#ifdef RUNNER_SANITIZED
  GTEST_SKIP() << "the sanitizer runtimes need descriptors of their own, which this limit takes away";
#endif
  // Room for the standard descriptors and one more, not for the two ends of a pipe.
  RunOptions options = process_tests({"--test-threads", "1", "descriptors"});
  options.max_open_files = 4;
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(101)) << run.err;
  const std::string cause =
      "could not start a process for the test: Os { code: 24, kind: Uncategorized, message: \"Too many open "
      "files\" }\n";
  EXPECT_NE(run.out.find("---- process::closes_the_standard_descriptors output ----\n" + cause), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("---- process::runs_after_the_descriptors_were_closed output ----\n" + cause),
            std::string::npos);
  EXPECT_NE(run.out.find("0 passed; 2 failed"), std::string::npos);
}

TEST(BenchmarkRunTest, ABenchmarkThatGoesWrongFailsLikeATest) {
  RunOptions options;
  options.program = kFixtures + "/bench_tests";
  options.argv = {"bench_tests", "--bench", "-Z", "unstable-options", "--format", "json"};
  options.env = {"UNSTABLE_BOOTSTRAP=1"};
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(101)) << run.err;
  const std::pair<const char*, const char*> expected[] = {
      {"bench::fails_a_check", R"("event": "failed")"},
      {"bench::throws", R"("message": "test threw std::runtime_error: broke after measuring")"},
      {"bench::crashes", R"x("message": "test ended its process: signal SIGABRT (Aborted)")x"},
      {"bench::empty_body", R"("event": "ok", "name": "bench::empty_body", "file": "tests/exec/fixtures/bench_tests.cc", "line": 24, "median": )"},
      {"bench::with_set_up", R"("event": "ok", "name": "bench::with_set_up", "file": "tests/exec/fixtures/bench_tests.cc", "line": 26, "median": )"},
      // Without --test, tests are not run under --bench.
      {"plain::test", R"("event": "ignored")"},
      // An ignored benchmark is still reported as one, after the tests.
      {"bench::ignored", R"({ "type": "bench", "event": "ignored", "name": "bench::ignored")"},
  };
  for (const auto& [name, part] : expected) {
    const std::string line = result_line(run.out, name);
    EXPECT_NE(line.find(part), std::string::npos) << line;
  }
  EXPECT_LT(run.out.find(result_line(run.out, "plain::test")), run.out.find(result_line(run.out, "bench::ignored")));
  EXPECT_NE(run.out.find(R"("passed": 0, "failed": 3, "ignored": 2, "measured": 2)"), std::string::npos) << run.out;

  // Outside a run of benchmarks, each is reported as a test.
  options.argv = {"bench_tests", "-Z", "unstable-options", "--format", "json", "bench::ignored"};
  const ProgramRun plain = run_program(options);
  EXPECT_TRUE(plain.exited_with(0)) << plain.err;
  EXPECT_NE(result_line(plain.out, "bench::ignored").find(R"({ "type": "test", "event": "ignored")"), std::string::npos)
      << plain.out;
}

TEST(BenchmarkRunTest, LargeInputsAreNotHeldManyAtOnce) {
  RunOptions options;
  options.program = kFixtures + "/large_input_tests";
  options.argv = {"large_input_tests", "--bench"};
  // Without the address sanitizer's quarantine, freed inputs do not count as held.
  options.env = {"ASAN_OPTIONS=quarantine_size_mb=0"};
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(0)) << run.out << run.err;
  EXPECT_NE(run.out.find("test bench::large_inputs ... bench: "), std::string::npos) << run.out;
  // Each input is a megabyte: made 1,024 at a time they reached 264 MB here before the
  // budget stopped the run; made as fast as they are used, 14 MB (34 MB under the
  // sanitizers).
  EXPECT_LT(run.max_rss_kib, 128 * 1024);
}

TEST(NoCaptureTest, WorkersWriteStraightToTheHarnessStreams) {
  RunOptions options;
  options.program = DEMO_TESTS_PATH;
  options.argv = {"demo_tests", "output::writes_to_every_stream", "--no-capture"};
  const ProgramRun run = run_program(options);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_NE(run.out.find("to std::cout\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("through runner::print\n"), std::string::npos);
  EXPECT_NE(run.err.find("to std::cerr\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("to std::clog\n"), std::string::npos);
  EXPECT_NE(run.out.find("test result: ok. 1 passed"), std::string::npos);
}
