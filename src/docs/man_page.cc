/*
 * Builds the manual page as one string of troff source: fixed opening sections, one entry for each
 * shown option, then a fixed tail. Names, hints, description lines and the version pass through
 * roff(), while the constants are troff source already and are appended untouched. Each piece ends
 * with a newline, so that the next request starts a line, where troff looks for it.
 */
#include "docs/man_page.h"

#include <string>

#include "docs/option_values.h"

namespace {

// Text as troff shows it: backslashes and hyphens escaped, and no line starting with a
// control character.
std::string roff(std::string_view text) {
  // One pass over the input keeps added backslashes from being escaped again: a\b-c becomes
  // a\eb\-c.
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // Only the start of the whole text is checked, so callers pass one line at a time. The
  // zero-width \& goes in after the loop, which would have escaped its backslash.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

// The result is the tag line of a .TP entry and must stay one line. A flag h/help gives \fB\-h\fR,
// \fB\-\-help\fR; an option with a value adds its hint in italics.
std::string option_heading(const Option& option) {
  std::string heading;
  if (!option.short_name.empty()) heading += "\\fB\\-" + roff(option.short_name) + "\\fR";
  if (!option.short_name.empty() && !option.long_name.empty()) heading += ", ";
  if (!option.long_name.empty()) heading += "\\fB\\-\\-" + roff(option.long_name) + "\\fR";
  if (option.kind != OptionKind::Flag) heading += " \\fI" + roff(option.hint) + "\\fR";
  return heading;
}

// A raw string, so its backslashes reach troff as written; new text here needs its hyphens and
// backslashes escaped by hand.
constexpr std::string_view kDescription = R"(.SH DESCRIPTION
\fBrunner\fR runs the tests registered in a program and reports on them. Every test
program built on the runner harness (linked with \fBrunner::main\fR, or calling
\fBrunner::main\fR from its own \fBmain\fR) takes this command line; \fBrunner\fR
itself has an empty registry.
.PP
Each \fIFILTER\fR keeps the tests whose names contain it (with \fB\-\-exact\fR: equal
to it); without filters every test is selected. Tests run in parallel on worker
threads, in name order unless shuffled, with their output captured and shown for
failed tests.
)";

// .TP takes the next line as the tag and what follows as its text. .BR alternates bold and roman,
// which leaves the quoted commas between names roman.
constexpr std::string_view kTail = R"(.SH ENVIRONMENT
.TP
.B TEST_THREADS
Number of worker threads when \fB\-\-test\-threads\fR is not given.
.TP
.B TEST_NOCAPTURE
Any value but \fB0\fR turns output capture off, as \fB\-\-no\-capture\fR does.
.TP
.BR TEST_SHUFFLE ", " TEST_SHUFFLE_SEED
Shuffle the tests, or shuffle them with this seed (with \fB\-Z unstable\-options\fR).
.TP
.BR TEST_TIME_UNIT ", " TEST_TIME_INTEGRATION ", " TEST_TIME_DOCTEST
\fIWARN\fB,\fICRITICAL\fR in milliseconds, for \fB\-\-report\-time\fR and \fB\-\-ensure\-time\fR.
.TP
.B UNSTABLE_BOOTSTRAP
Set to any value to accept \fB\-Z unstable\-options\fR.
.TP
.BR TERM ", " TERMINFO ", " TERMINFO_DIRS ", " HOME
Where the terminal description for coloured output is found.
.TP
.BR TEST_TOTAL_SHARDS ", " TEST_SHARD_INDEX
Run only shard \fIINDEX\fR (from 0) of \fITOTAL\fR: the selected tests in name order,
test \fIi\fR going to shard \fIi\fR mod \fITOTAL\fR. Tests of other shards count as
filtered out. Listings show every test.
.TP
.B TEST_SHARD_STATUS_FILE
Created, or its time updated, when a run starts: the sign that the run keeps to its shard.
.TP
.B XML_OUTPUT_FILE
The run's JUnit document is also written to this file.
.TP
.B TEST_PREMATURE_EXIT_FILE
Created when a run starts and removed when it ends: left behind only by a process that
died on the way.
.TP
.B TESTBRIDGE_TEST_ONLY
A name filter, as one given on the command line (Bazel's \-\-test_filter).
.TP
.B RUNNER_BACKTRACE
Set to \fB1\fR for a backtrace with fatal-error reports.
.PP
A malformed value of a variable that the run reads is a fatal error naming the variable.
.SH EXIT STATUS
.TP
.B 0
Help shown, listing completed, or run without failed tests.
.TP
.B 101
Rejected command line, I/O error of a listing or run, failed tests, or a fatal error.
.SH SEE ALSO
\fBctest\fR(1); \fBrunner_discover_tests\fR in the installed CMake package \fBrunner\fR.
)";

}  // namespace

std::string man_page(std::string_view version) {
  // The empty second string is the date field, kept so that the version lands in the field after
  // it.
  std::string page = ".TH RUNNER 1 \"\" \"runner " + roff(version) + "\" \"User Commands\"\n";
  // .nh stops troff from splitting long names at line ends. The NAME line keeps the "name \- text"
  // form that manual indexers read.
  page += ".nh\n.SH NAME\nrunner \\- run the tests of a program built on the runner harness\n";
  page += ".SH SYNOPSIS\n.B runner\n[\\fIOPTIONS\\fR] [\\fIFILTERS\\fR...]\n";
  page += kDescription;
  page += ".SH OPTIONS\n";
  for (const Option& option : shown_options()) {
    page += ".TP\n" + option_heading(option) + "\n";
    const std::vector<std::string> lines = description_lines(option);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Troff would fill the lines into one paragraph; three lines get two breaks, none before the
      // first.
      if (i != 0) page += ".br\n";
      page += roff(lines[i]) + "\n";
    }
  }
  page += kTail;
  return page;
}
