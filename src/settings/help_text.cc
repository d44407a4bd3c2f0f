#include "settings/help_text.h"

#include <algorithm>
#include <array>

#include "settings/option_table.h"

namespace {

constexpr std::size_t kDescriptionColumn = 24;
constexpr std::size_t kDescriptionWidth = 54;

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

constexpr bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

constexpr bool table_has_short_name() {
  for (std::size_t i = 0; i < kShownOptionCount; ++i) {
    if (!kOptionTable[i].short_name.empty()) return true;
  }
  return false;
}

constexpr std::vector<std::string> wrap_lines(std::string_view description, std::size_t width);

constexpr std::string help_row(const OptionSpec& spec) {
  std::string row = "    ";
  if (!spec.short_name.empty()) {
    row += '-';
    row += spec.short_name;
    row += spec.long_name.empty() ? " " : ", ";
  } else if (table_has_short_name()) {
    row += "    ";  // keeps long names in one column with those after a short name
  }
  if (!spec.long_name.empty()) {
    row += "--";
    row += spec.long_name;
    row += ' ';
  }
  if (spec.kind != OptionKind::Flag) row += spec.hint;

  const std::string indent(kDescriptionColumn, ' ');
  if (row.size() < kDescriptionColumn) {
    row.resize(kDescriptionColumn, ' ');
  } else {
    row += '\n';
    row += indent;
  }
  const std::vector<std::string> lines = wrap_lines(spec.description, kDescriptionWidth);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      row += '\n';
      row += indent;
    }
    row += lines[i];
  }
  return row;
}

constexpr std::vector<std::string> wrap_lines(std::string_view description, std::size_t width) {
  std::vector<std::string> output;
  std::string_view rest = trim(description);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string current;
    while (true) {
      while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
      if (line.empty()) break;
      std::size_t length = 0;
      while (length < line.size() && !is_blank(line[length])) ++length;
      const std::string_view word = line.substr(0, length);
      line.remove_prefix(length);
      if (current.empty()) {
        current = word;
      } else if (current.size() + 1 + word.size() > width) {
        output.push_back(std::move(current));
        current = word;
      } else {
        current += ' ';
        current += word;
      }
    }
    if (!current.empty()) output.push_back(std::move(current));
  }
  return output;
}

constexpr std::string option_rows() {
  std::string rows;
  for (std::size_t i = 0; i < kShownOptionCount; ++i) {
    rows += help_row(kOptionTable[i]);
    rows += '\n';
  }
  return rows;
}

// The rows depend on the option table alone, so the compiler lays them out once and
// starting the program with --help costs no wrapping.
constexpr std::size_t kOptionRowsSize = option_rows().size();
constexpr std::array<char, kOptionRowsSize> kOptionRows = [] {
  std::array<char, kOptionRowsSize> rows{};
  const std::string text = option_rows();
  std::ranges::copy(text, rows.begin());
  return rows;
}();

}  // namespace

std::vector<std::string> wrap_description(std::string_view description, std::size_t width) {
  return wrap_lines(description, width);
}

std::string help_text(std::string_view program_name) {
  std::string text = "Usage: ";
  text += program_name;
  text += " [OPTIONS] [FILTERS...]\n\nOptions:\n";
  text.append(kOptionRows.data(), kOptionRows.size());
  text += kClosingText;
  return text;
}
