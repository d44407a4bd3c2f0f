/*
 * Runs the program with a chosen kind of stdout, environment and arguments, and compares the whole
 * report to see where colour sequences appear. A test that needs a terminal description first has
 * the fixture write one into its temporary directory; environment() then points the program at
 * that tree. run_with() evens out line endings and the elapsed time, so reports can be compared
 * byte for byte with report(). The failure cases also check the exit status, stderr and how far
 * the output got.
 */
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "term/compiled_entry_writer.h"

namespace {

// The report is split around the result word, because a foreground failure leaves exactly this
// first part on stdout.
constexpr const char* kStart = "\nrunning 0 tests\n\ntest result: ";
constexpr const char* kRest =
    ". 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in {seconds}s\n\n";

// Unusual sequences, so that the bytes can only have come from this description.
constexpr const char* kSetaf = "\x1b[38;5;%p1%{10}%+%dm";
// Colour 2 pushed through kSetaf: 2 + 10 = 12.
constexpr const char* kGreen = "\x1b[38;5;12m";
constexpr const char* kSgr0 = "\x1b(B\x1b[m";

std::string report(const std::string& word) { return kStart + word + kRest; }

// A terminfo tree holding the description "fix" and nothing else.
class ColourProgramTest : public ::testing::Test {
 protected:
  // Terminfo trees file a description under the first character of its name, hence "f/fix".
  void describe(SlotValues values) { dir_.write("tree/f/fix", image_of(values).bytes()); }

  void describe_colour_terminal(const std::string& setaf = kSetaf, const std::string& sgr0 = kSgr0) {
    // The colour count applies only if setaf and setab are both present. The expected reports
    // never contain setab; it is here to make colour available.
    SlotValues values;
    values.numbers = {{slot::kColors, 16}};
    values.strings = {{slot::kSgr0, sgr0}, {slot::kSetaf, setaf}, {slot::kSetab, "\x1b[4%p1%dm"}};
    describe(values);
  }

  std::vector<std::string> environment(const std::string& term = "fix") const {
    // The / binds tighter than the +, so the path is joined before the variable name goes in
    // front. The directory "none" is never created, so nothing can be found through TERMINFO_DIRS.
    return {"TERM=" + term, "TERMINFO=" + dir_ / "tree", "TERMINFO_DIRS=" + dir_ / "none"};
  }

  // Runs the program; a terminal's line endings are turned back into "\n".
  static ProgramRun run_with(StdoutMode mode, std::vector<std::string> args, std::vector<std::string> env) {
    RunOptions options;
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.env = std::move(env);
    options.stdout_mode = mode;
    ProgramRun run = run_program(options);
    if (mode == StdoutMode::Terminal) {
      std::string out;
      for (std::size_t i = 0; i < run.out.size(); ++i) {
        // Drops a "\r" only when "\n" follows; any other carriage return would stay and show up as
        // a difference. At the last byte compare() sees one character, which never equals the
        // pair, so that byte is kept.
        if (run.out.compare(i, 2, "\r\n") != 0) out += run.out[i];
      }
      run.out = std::move(out);
    }
    // Puts the literal "{seconds}" that kRest expects in place of the measured time.
    run.out = mask_elapsed(run.out);
    return run;
  }

  TempDir dir_;
};

}  // namespace

TEST_F(ColourProgramTest, AutoColourOnATerminal) {
  describe_colour_terminal();
  const ProgramRun run = run_with(StdoutMode::Terminal, {}, environment());
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.out, report(std::string(kGreen) + "ok" + kSgr0));
  EXPECT_EQ(run.err, "");
}

TEST_F(ColourProgramTest, AutoColourNotOnAPipe) {
  describe_colour_terminal();
  const ProgramRun run = run_with(StdoutMode::Pipe, {}, environment());
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.out, report("ok"));
}

TEST_F(ColourProgramTest, AutoColourNotWithoutATerminalDescription) {
  describe_colour_terminal();
  // Three ways to lack a description: no environment at all, a name absent from the tree, and an
  // empty TERM. The report must stay plain, and the run must still succeed.
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{}, environment("unknown"), environment("")}) {
    const ProgramRun run = run_with(StdoutMode::Terminal, {}, env);
    EXPECT_TRUE(run.exited_with(0)) << run.err;
    EXPECT_EQ(run.out, report("ok")) << (env.empty() ? "TERM unset" : env[0]);
  }
}

TEST_F(ColourProgramTest, MinttyFallbackOnATerminal) {
  std::vector<std::string> env = environment("unknown");
  // With this variable set, a failed lookup of TERM leads to the built-in entry, whose green and
  // reset differ from the sequences of "fix".
  env.push_back("MSYSCON=mintty.exe");
  const ProgramRun run = run_with(StdoutMode::Terminal, {}, env);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.out, report("\x1b[32mok\x1b[0m"));
}

TEST_F(ColourProgramTest, NoColoursStillResets) {
  // The count of 8 is ignored without setab, so no foreground is written, yet the reset still
  // follows the word.
  SlotValues values;  // setaf without setab: no colours
  values.numbers = {{slot::kColors, 8}};
  values.strings = {{slot::kSgr0, kSgr0}, {slot::kSetaf, kSetaf}};
  describe(values);
  const ProgramRun run = run_with(StdoutMode::Terminal, {}, environment());
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.out, report(std::string("ok") + kSgr0));
}

TEST_F(ColourProgramTest, ForegroundThatCannotBeExpandedStopsTheReport) {
  // The unknown code %z makes the foreground fail before "ok" is written. What was already printed
  // stays on stdout and the exit status is 101.
  describe_colour_terminal("\x1b[3%p1%zm");
  const ProgramRun run = run_with(StdoutMode::Terminal, {}, environment());
  EXPECT_TRUE(run.exited_with(101));
  EXPECT_EQ(run.out, kStart);
  EXPECT_EQ(run.err,
            "error: io error when listing tests: Custom { kind: InvalidData, error: "
            "\"unrecognized format option z\" }\n");
}

TEST_F(ColourProgramTest, ResetThatCannotBeExpandedStopsAfterTheWord) {
  // Pushes a number and then asks for a string's length, so only the reset fails: the green and
  // the word are already out.
  describe_colour_terminal(kSetaf, "%{1}%l");
  const ProgramRun run = run_with(StdoutMode::Terminal, {}, environment());
  EXPECT_TRUE(run.exited_with(101));
  EXPECT_EQ(run.out, std::string(kStart) + kGreen + "ok");
  EXPECT_EQ(run.err,
            "error: io error when listing tests: Custom { kind: InvalidData, error: "
            "\"a non-str was used with %l\" }\n");
}

// The tests below choose the colour mode on the command line.

TEST_F(ColourProgramTest, AlwaysColourOnAPipe) {
  describe_colour_terminal();
  const ProgramRun run = run_with(StdoutMode::Pipe, {"--color", "always"}, environment());
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.out, report(std::string(kGreen) + "ok" + kSgr0));
}

TEST_F(ColourProgramTest, AlwaysColourWithMinttyFallback) {
  std::vector<std::string> env = environment("unknown");
  env.push_back("MSYSCON=mintty.exe");
  const ProgramRun run = run_with(StdoutMode::Pipe, {"--color", "always"}, env);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.out, report("\x1b[32mok\x1b[0m"));
}

TEST_F(ColourProgramTest, AlwaysColourWithoutTermHasNoEscapes) {
  describe_colour_terminal();
  // Without TERM neither "always" nor the mintty variable brings colour; the fallback needs TERM
  // to be set, even to an unknown name.
  const ProgramRun run = run_with(StdoutMode::Terminal, {"--color", "always"}, {"MSYSCON=mintty.exe"});
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.out, report("ok"));
}

TEST_F(ColourProgramTest, NoColourOnATerminalWhenAskedOrNotCapturing) {
  describe_colour_terminal();
  // Turning capture off also turns automatic colour off, even on a terminal with a usable
  // description.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--color", "never"}, std::vector<std::string>{"--nocapture"},
        std::vector<std::string>{"--no-capture"}}) {
    const ProgramRun run = run_with(StdoutMode::Terminal, args, environment());
    EXPECT_TRUE(run.exited_with(0)) << run.err;
    EXPECT_EQ(run.out, report("ok")) << args[0];
  }
  // The environment variable has to act like the option, so this run passes no arguments.
  std::vector<std::string> env = environment();
  env.push_back("TEST_NOCAPTURE=1");
  const ProgramRun run = run_with(StdoutMode::Terminal, {}, env);
  EXPECT_TRUE(run.exited_with(0)) << run.err;
  EXPECT_EQ(run.out, report("ok")) << "TEST_NOCAPTURE=1";
}

TEST_F(ColourProgramTest, AlwaysColourFailureOnAPipe) {
  describe_colour_terminal("%z");
  const ProgramRun run = run_with(StdoutMode::Pipe, {"--color", "always"}, environment());
  EXPECT_TRUE(run.exited_with(101));
  // The text before the failure must reach a pipe as well, not be lost in a buffer when the
  // program stops.
  EXPECT_EQ(run.out, kStart);
  EXPECT_EQ(run.err,
            "error: io error when listing tests: Custom { kind: InvalidData, error: "
            "\"unrecognized format option z\" }\n");
}
