/*
 * Builds the text people read about a run: the opening line, a line per test, then the output and
 * failure sections and the totals. A result line is made in two steps, result_line_start and then
 * write_result_word, which also ends the line. name_width measures names in the form shown_name
 * gives them, the same form result_line_start prints, so the result words line up. Listing and log
 * lines take the name as it is, while the other lines pass it through printable.
 */
#include "report/human_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/display_width.h"
#include "common/utf8.h"

namespace {

// name_width adds the size of this text as columns, so it has to stay printable ASCII, one column
// a byte.
constexpr std::string_view kShouldPanicSuffix = " - should panic";

}  // namespace

// `text` with control characters escaped (\n, \t, \u{1b}) and bytes that are not
// UTF-8 as \xFF, so a name cannot break a line or drive the terminal.
std::string printable(std::string_view text) {
  std::string out;
  // Returns false, having written nothing, for a code point that needs no escape, and true once
  // its escape is in `to`.
  const auto escape = [](std::string& to, std::uint32_t code_point) {
    switch (code_point) {
      case '\n': to += "\\n"; return true;
      case '\t': to += "\\t"; return true;
      case '\r': to += "\\r"; return true;
      default:
        if (!is_control(code_point)) return false;
        append_code_point_escape(to, code_point);
        return true;
    }
  };
  // No printable character is excepted: quotes and backslashes show as they are, unlike in the
  // JSON and XML forms.
  static constexpr PlainBytes kPlain = printable_ascii_except("");
  append_escaped(out, text, kPlain, escape, append_byte_escape);
  return out;
}

namespace {

// "\n---- name output ----\n" and what the test wrote, ending in a line break.
void write_output_blocks(ReportSink& sink, const std::vector<TestOutput>& tests) {
  for (const TestOutput& test : tests) {
    // A test that wrote nothing gets no block here, though write_names still lists it.
    if (test.output.empty()) continue;
    std::string block = "\n---- " + printable(test.test->name) + " output ----\n" + test.output;
    // The output is not empty at this point, so the last byte of the block is the test's own;
    // output that already ends in a line break gets no second one.
    if (block.back() != '\n') block += '\n';
    sink.write_piece(block);
  }
}

void write_names(ReportSink& sink, const std::vector<TestOutput>& tests) {
  for (const TestOutput& test : tests) sink.write_piece("    " + printable(test.test->name) + "\n");
}

// Writes nothing when both lists are empty. One header opens the output blocks of both kinds, then
// each kind that occurred gets its own list of names: with one failure and two tests over the
// limit, up to three blocks come first, then a list of one name and a list of two.
void write_failure_sections(ReportSink& sink, const RunSummary& summary) {
  if (summary.failures.empty() && summary.time_failures.empty()) return;
  sink.write_piece("\nfailures:\n");
  write_output_blocks(sink, summary.failures);
  write_output_blocks(sink, summary.time_failures);
  if (!summary.failures.empty()) {
    sink.write_piece("\nfailures:\n");
    write_names(sink, summary.failures);
  }
  if (!summary.time_failures.empty()) {
    sink.write_piece("\nfailures (time limit exceeded):\n");
    write_names(sink, summary.time_failures);
  }
}

// Nanoseconds as benchmark lines show them: "1,234,567" from 100 on, and with the
// digits that still mean something below that ("12.3", "0.31"), so a body faster than a
// nanosecond does not read as taking no time at all.
std::string nanoseconds_text(double value) {
  // Written as a negated comparison so that NaN, which compares false with everything, gives "0"
  // along with zero and negative values.
  if (!(value > 0)) return "0";
  if (value < 100) {
    char digits[32];
    // Two decimals below 10 and one from there on: 0.314 gives "0.31" and 12.34 gives "12.3".
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, value < 10 ? 2 : 1);
    return std::string(digits, end.ptr);
  }
  const auto whole = static_cast<std::uint64_t>(std::llround(value));
  const std::string digits = std::to_string(whole);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits left, this one included, are a multiple of three: 1234567
    // gets one at i = 1 with 6 left and at i = 4 with 3 left. The check on i keeps 123456 from
    // starting with a comma.
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

void write_run_start(ReportSink& sink, std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed) {
  std::string line = "\nrunning " + counted(test_count, "test");
  // Whether a seed is present decides, not its value, so a seed of 0 is shown too.
  if (shuffle_seed) {
    line += " (shuffle seed: ";
    line += std::to_string(*shuffle_seed);
    line += ')';
  }
  line += '\n';
  sink.write_piece(line);
}

IoResult<bool> write_run_result(ReportSink& sink, const RunSummary& summary) {
  if (summary.show_output) {
    // The first header opens the passing tests' output, the second their names; with
    // nothing to show, the two headers stand together.
    sink.write_piece("\nsuccesses:\n");
    write_output_blocks(sink, summary.successes);
    sink.write_piece("\nsuccesses:\n");
    write_names(sink, summary.successes);
  }
  write_failure_sections(sink, summary);
  // The verdict rests on the failed count alone, not on the lists the sections above are made
  // from.
  const bool ok = summary.failed == 0;
  sink.write_piece("\ntest result: ");
  sink.write_coloured(ok ? "ok" : "FAILED", ok ? kColourGreen : kColourRed);
  sink.flush();
  sink.write_piece(". " + std::to_string(summary.passed) + " passed; " + std::to_string(summary.failed) +
                   " failed; " + std::to_string(summary.ignored) + " ignored; " +
                   std::to_string(summary.measured) + " measured; " + std::to_string(summary.filtered_out) +
                   " filtered out");
  if (summary.exec_time) sink.write_piece("; finished in " + seconds_two_decimals(*summary.exec_time) + "s");
  sink.write_piece("\n\n");
  return sink.status(ok);
}

std::string shown_name(const TestEntry& test) {
  std::string name = printable(test.name);
  if (test.should_panic) name += kShouldPanicSuffix;
  return name;
}

// Gives 0 for an empty span, with which result_line_start adds no padding.
std::size_t name_width(std::span<const TestEntry* const> tests) {
  std::size_t width = 0;
  for (const TestEntry* test : tests) {
    // Printable ASCII is shown as it is, one column a byte: most names, counted without
    // building the shown name.
    const bool plain = std::all_of(test->name.begin(), test->name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    // A plain name "a::b" marked should_panic takes 4 + 15 = 19 columns. Other names are measured
    // with their escapes written out, since an escape such as \t takes two columns where the name
    // holds one byte.
    const std::size_t shown =
        plain ? test->name.size() + (test->should_panic ? kShouldPanicSuffix.size() : 0)
              : display_width(shown_name(*test));
    width = std::max(width, shown);
  }
  return width;
}

std::string result_line_start(const TestEntry& test, std::size_t name_width) {
  std::string line = "test ";
  line += shown_name(test);
  // Takes off the 5 columns of "test ", leaving the width of the name alone. The comparison that
  // follows also keeps the unsigned subtraction from wrapping round when a name is wider than the
  // column.
  const std::size_t used = display_width(line) - 5;
  if (used < name_width) line.append(name_width - used, ' ');
  line += " ... ";
  return line;
}

void write_result_word(ReportSink& sink, const TestResult& result, bool show_time) {
  // What follows the result word is collected here and written without colour, so that only the
  // word itself stands out.
  std::string after;
  switch (result.outcome) {
    case TestOutcome::Passed:
      sink.write_coloured("ok", kColourGreen);
      if (result.flaky()) after = " (flaky: passed on attempt " + std::to_string(result.attempts) + ")";
      break;
    case TestOutcome::Failed:
      sink.write_coloured("FAILED", kColourRed);
      // A test that failed at its single attempt gets no such note.
      if (result.attempts > 1) after = " (every one of " + std::to_string(result.attempts) + " attempts)";
      break;
    case TestOutcome::TimeLimitExceeded:
      sink.write_coloured("FAILED", kColourRed);
      after = " (time limit exceeded)";
      break;
    case TestOutcome::Ignored:
      sink.write_coloured("ignored", kColourYellow);
      if (!result.message.empty()) after = ", " + result.message;
      break;
    case TestOutcome::Measured:
      sink.write("bench:");
      if (result.bench) after = bench_figure_text(*result.bench);
      // The figure already tells the time of a benchmark, so the time below is left out even when
      // the caller asks for it.
      show_time = false;
      break;
  }
  sink.write(after);
  if (show_time && result.outcome != TestOutcome::Ignored) {
    // Three decimals: 1.5 seconds come out as "<1.500s>".
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, result.exec_time.as_seconds(),
                                   std::chars_format::fixed, 3);
    // Appended piece by piece: g++ 12 at -O3 takes `"<" + string` for an overlapping
    // copy (-Wrestrict).
    std::string time = "<";
    time.append(digits, end.ptr);
    time += "s>";
    sink.write(" ");
    switch (result.time_rating) {
      case TimeRating::Fast: sink.write(time); break;
      case TimeRating::Warn: sink.write_coloured(time, kColourYellow); break;
      case TimeRating::Critical: sink.write_coloured(time, kColourRed); break;
    }
  }
  sink.write_piece("\n");
}

std::string running_long_line(const TestEntry& test) {
  std::string line = "test ";
  // The name without the " - should panic" suffix, which shown_name would add.
  line += printable(test.name);
  line += " has been running for over ";
  line += std::to_string(kRunningLongSeconds);
  line += " seconds\n";
  return line;
}

std::string seconds_two_decimals(const Elapsed& elapsed) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, elapsed.as_seconds(),
                                    std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

std::string counted(std::uint64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  // Only 1 takes the singular, so 0 gives "0 tests". The plural is a bare "s", so the noun has to
  // be one that forms it that way.
  if (count != 1) text += 's';
  return text;
}

// Adds to what `line` already holds and puts no line break at the end: clearing the string and
// ending the line are left to the caller.
void append_listing_line(std::string& line, const TestEntry& entry, std::string_view kind) {
  line.append(entry.name).append(": ").append(kind);
}

std::string listing_line(const TestEntry& entry, std::string_view kind) {
  std::string line;
  append_listing_line(line, entry, kind);
  return line;
}

std::string log_line(const TestResult& result) {
  std::string_view word;
  switch (result.outcome) {
    case TestOutcome::Passed: word = "ok"; break;
    case TestOutcome::Failed:
    // The log does not tell a test over its time limit from another failure.
    case TestOutcome::TimeLimitExceeded: word = "failed"; break;
    case TestOutcome::Ignored: word = "ignored"; break;
    case TestOutcome::Measured: word = "bench"; break;
  }
  return std::string(word) + " " + std::string(result.test->name);
}

std::string bench_figure_text(const BenchFigure& figure) {
  std::string median = nanoseconds_text(figure.median);
  // Pads on the left to 11 characters, the room "999,999,999" takes, so figures line up: "1,234"
  // gets 6 spaces. A longer figure is kept whole and pushes the rest to the right.
  if (median.size() < 11) median.insert(0, 11 - median.size(), ' ');
  return " " + median + " ns/iter (+/- " + nanoseconds_text(figure.spread) + ")";
}
