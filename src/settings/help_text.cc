/*
 * Builds the help text from a usage line, the option rows and a fixed closing text. The row layout
 * is a set of templates over an output type, run twice at compile time: first to count the bytes,
 * then to fill an array of exactly that size. At run time help_text only joins the pieces, and
 * wrap_description applies the same word wrapping to a string. Editing the option table therefore
 * changes the rows without touching the layout code.
 */
#include "settings/help_text.h"

#include <algorithm>
#include <array>

#include "settings/option_table.h"

namespace {

// Descriptions start after 24 bytes and hold up to 54, so their lines end by byte 78 unless a
// single word is longer than 54.
constexpr std::size_t kDescriptionColumn = 24;
constexpr std::size_t kDescriptionWidth = 54;

// Each option row already ends its own line, so these two line breaks show as two empty lines
// before the first paragraph.
constexpr std::string_view kClosingText =
    "\n\n"
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "This can be overridden with the --no-capture flag to a value other than \"0\".\n"
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n"
    "    `test`         - Marks a function as a test. The function takes no\n"
    "                     arguments.\n"
    "    `bench`        - Marks a function as a benchmark. The function takes one\n"
    "                     argument: the timer that runs and measures it.\n"
    "    `should_panic` - Marks a test that passes only if its code fails, for\n"
    "                     example through a failed assertion. With the optional\n"
    "                     text, the failure message must also contain that text\n"
    "                     for the test to pass.\n"
    "    `ignore`       - Marks a test that normal runs skip. Such tests run with\n"
    "                     --ignored (only them) or --include-ignored (them and\n"
    "                     all others); otherwise they are listed and counted as\n"
    "                     ignored.\n";

// A constexpr test that ignores the locale; std::isspace could not be used while the compiler lays
// out the rows.
constexpr bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Looks at shown entries only, so a short name on a hidden entry would not shift the help columns.
constexpr bool table_has_short_name() {
  for (std::size_t i = 0; i < kShownOptionCount; ++i) {
    if (!kOptionTable[i].short_name.empty()) return true;
  }
  return false;
}

// The layout below writes into any text with append(std::string_view) and size():
// std::string at run time, and fixed buffers when the compiler lays the rows out.

// Counts what would be written.
struct TextLength {
  std::size_t length = 0;
  constexpr void append(std::string_view text) { length += text.size(); }
  constexpr std::size_t size() const { return length; }
};

// N must come from a TextLength pass over the same rows. append has no bounds check of its own,
// but in constant evaluation a write past the array stops the build.
template <std::size_t N>
struct FixedRows {
  std::array<char, N> chars{};
  std::size_t length = 0;
  constexpr void append(std::string_view text) {
    for (const char c : text) chars[length++] = c;
  }
  constexpr std::size_t size() const { return length; }
};

struct StringText {
  std::string text;
  void append(std::string_view more) { text += more; }
  std::size_t size() const { return text.size(); }
};

// Refills the words of `description` into lines of at most `width` bytes, each input
// line starting a new one, and writes them joined by `separator`.
template <typename Text>
constexpr void append_wrapped(Text& out, std::string_view description, std::size_t width,
                              std::string_view separator) {
  std::string_view rest = trim(description);
  bool any_line = false;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The npos case needs its own branch: npos + 1 wraps to 0, which would take the same line
    // again forever.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::size_t current = 0;  // bytes on the output line being filled
    while (true) {
      while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
      // A line with no words leaves before anything is written, which is how empty lines are
      // dropped.
      if (line.empty()) break;
      std::size_t length = 0;
      while (length < line.size() && !is_blank(line[length])) ++length;
      const std::string_view word = line.substr(0, length);
      line.remove_prefix(length);
      // The extra 1 is the joining space. With width 54 and 50 bytes used, a 3-byte word fits
      // exactly (50 + 1 + 3) and a 4-byte word starts a new line. When current is 0 the word is
      // written whatever its length, so an overlong word cannot stall the loop.
      if (current != 0 && current + 1 + word.size() <= width) {
        out.append(" ");
        current += 1 + word.size();
      } else {
        // Written before every output line but the first, so the result neither starts nor ends
        // with a separator.
        if (any_line) out.append(separator);
        any_line = true;
        current = word.size();
      }
      out.append(word);
    }
  }
}

constexpr std::string_view kIndent = "                        ";
static_assert(kIndent.size() == kDescriptionColumn);

template <typename Text>
constexpr void append_row(Text& out, const Option& option) {
  // The output already holds the earlier rows, so the width of this row's left part has to be
  // measured from here.
  const std::size_t start = out.size();
  out.append("    ");
  if (!option.short_name.empty()) {
    out.append("-");
    out.append(option.short_name);
    out.append(option.long_name.empty() ? " " : ", ");
  } else if (table_has_short_name()) {
    out.append("    ");  // keeps long names in one column with those after a short name
  }
  if (!option.long_name.empty()) {
    out.append("--");
    out.append(option.long_name);
    out.append(" ");
  }
  if (option.kind != OptionKind::Flag) out.append(option.hint);

  const std::size_t used = out.size() - start;
  // "    -h, --help " takes 15 bytes and gets 9 spaces of padding. "--include-ignored " with its 8
  // leading spaces takes 26, so its description moves to the next line, as it would at exactly 24,
  // where no gap would be left.
  if (used < kDescriptionColumn) {
    out.append(kIndent.substr(used));
  } else {
    out.append("\n");
    out.append(kIndent);
  }
  // Line break plus kIndent, spelled out as one literal; the assertion stops the build if the two
  // drift apart.
  constexpr std::string_view kSeparator = "\n                        ";
  static_assert(kSeparator.substr(1) == kIndent);
  append_wrapped(out, option.description, kDescriptionWidth, kSeparator);
}

template <typename Text>
constexpr void append_option_rows(Text& out) {
  // Stops at the shown count, which is what keeps the hidden last entry out of the help.
  for (std::size_t i = 0; i < kShownOptionCount; ++i) {
    append_row(out, kOptionTable[i]);
    out.append("\n");
  }
}

// The rows depend on the option table alone, so the compiler lays them out once and
// starting the program with --help costs no wrapping.
constexpr std::size_t kOptionRowsSize = [] {
  // A dry run through the same templates, because the array's size must be known before its rows
  // can be written.
  TextLength length;
  append_option_rows(length);
  return length.size();
}();
constexpr FixedRows<kOptionRowsSize> kOptionRows = [] {
  FixedRows<kOptionRowsSize> rows;
  append_option_rows(rows);
  return rows;
}();

}  // namespace

// Joins the wrapped lines with line breaks and splits them again. This loses nothing, since a line
// break counts as blank and so can never be inside a word. An empty or all-blank description gives
// an empty vector.
std::vector<std::string> wrap_description(std::string_view description, std::size_t width) {
  StringText joined;
  append_wrapped(joined, description, width, "\n");
  std::vector<std::string> lines;
  std::string_view rest = joined.text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return lines;
}

std::string help_text(std::string_view program_name) {
  std::string text = "Usage: ";
  text += program_name;
  text += " [OPTIONS] [FILTERS...]\n\nOptions:\n";
  // The length is passed explicitly because the array has no terminating zero.
  text.append(kOptionRows.chars.data(), kOptionRows.length);
  text += kClosingText;
  return text;
}
