/*
 * Checks how parse_arguments() divides a list into option occurrences and free arguments, and
 * which error a bad list gives. The table tests pass through expect_cases(), which has describe()
 * turn each parse or error into one line and compares it with the expected text. The last two
 * tests call the lookup functions and arg_error_message() directly.
 */
#include "settings/arg_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The parse as one line: the occurrences in table order (canonical name, value in
// quotes), then the free arguments in brackets; or the error message.
std::string describe(const std::vector<std::string>& arguments) {
  const auto parsed = parse_arguments(arguments);
  if (!parsed) return "error: " + arg_error_message(parsed.error());
  std::string text;
  for (std::size_t i = 0; i < kOptionTable.size(); ++i) {
    // occurrences has one list for each entry of kOptionTable, at the same index. An option given
    // twice, such as --skip, shows up twice here.
    for (const auto& occurrence : parsed->occurrences[i]) {
      text += kOptionTable[i].canonical_name();
      // An occurrence without a value prints the bare name, and an empty value prints ="", so
      // `--help` and `--color=` stay distinguishable.
      if (occurrence) text += "=\"" + *occurrence + "\"";
      text += ' ';
    }
  }
  text += '[';
  for (std::size_t i = 0; i < parsed->free_args.size(); ++i) {
    if (i > 0) text += ", ";
    text += "\"" + parsed->free_args[i] + "\"";
  }
  return text + "]";
}

struct SplitCase {
  std::vector<std::string> arguments;
  std::string expected;
};

void expect_cases(const std::vector<SplitCase>& cases) {
  for (const SplitCase& split : cases) {
    std::string shown;
    // The brackets keep empty arguments visible in a failure message.
    for (const std::string& argument : split.arguments) shown += "<" + argument + ">";
    EXPECT_EQ(describe(split.arguments), split.expected) << "arguments: " << shown;
  }
}

}  // namespace

// The first "--" ends the options and is dropped; a second one is an ordinary free argument, as is
// a lone "-" or an empty string.
TEST(ArgParserTest, FreeArgumentsAndOptionsInterleave) {
  expect_cases({
      {{}, "[]"},
      {{"foo", "--list", "bar"}, "list [\"foo\", \"bar\"]"},
      {{"--", "--list", "-x"}, "[\"--list\", \"-x\"]"},
      {{"--"}, "[]"},
      {{"a", "--", "--", "b"}, "[\"a\", \"--\", \"b\"]"},
      {{"-"}, "[\"-\"]"},
      {{""}, "[\"\"]"},
      {{"--exact", "", "-", "x"}, "exact [\"\", \"-\", \"x\"]"},
  });
}

// An option that needs a value takes the next argument whatever it looks like, so `--skip -- x`
// uses up the "--" as its value. A long option splits at the first "=" only, giving "a=b" for
// --color=a=b. A short one takes the rest of its argument unchanged, so -Z=x has the value "=x".
TEST(ArgParserTest, ValuesInlineOrFromTheNextArgument) {
  expect_cases({
      {{"--color=always"}, "color=\"always\" []"},
      {{"--color", "always"}, "color=\"always\" []"},
      {{"--color="}, "color=\"\" []"},
      {{"--color=a=b"}, "color=\"a=b\" []"},
      {{"--color", "--list"}, "color=\"--list\" []"},
      {{"--test-threads", "--list"}, "test-threads=\"--list\" []"},
      {{"--skip", "--", "x"}, "skip=\"--\" [\"x\"]"},
      {{"--skip", ""}, "skip=\"\" []"},
      {{"-Zunstable-options"}, "Z=\"unstable-options\" []"},
      {{"-Z", "unstable-options"}, "Z=\"unstable-options\" []"},
      {{"--Z=unstable-options"}, "Z=\"unstable-options\" []"},
      {{"--Z", "unstable-options"}, "Z=\"unstable-options\" []"},
      {{"-Z=x"}, "Z=\"=x\" []"},
      {{"--skip", "a", "f", "--skip", "b"}, "skip=\"a\" skip=\"b\" [\"f\"]"},
  });
}

// A group is read letter by letter until one takes a value: in -qZx, q is a flag and Z takes "x".
// In -h=1 the "=" is thus read as another letter. An unknown character is reported whole, so é
// keeps both its bytes. -qh prints help first because of the table order.
TEST(ArgParserTest, ShortNamesAndGroups) {
  expect_cases({
      {{"-h"}, "help []"},
      {{"--h"}, "help []"},
      {{"--help"}, "help []"},
      {{"--q"}, "quiet []"},
      {{"-qh"}, "help quiet []"},
      {{"-qZx"}, "quiet Z=\"x\" []"},
      {{"-qZ", "x"}, "quiet Z=\"x\" []"},
      {{"-qx"}, "error: Unrecognized option: 'x'"},
      {{"-q\xc3\xa9"}, "error: Unrecognized option: '\xc3\xa9'"},
      {{"-h=1"}, "error: Unrecognized option: '='"},
      {{"--nocapture", "--no-capture"}, "no-capture nocapture []"},
  });
}

// Prefixes are not completed, so --incl fails. Exactly two dashes are removed from a long name,
// leaving "-list" of ---list, while -list is a group that fails at its first letter.
TEST(ArgParserTest, NamesAreExactAndCaseSensitive) {
  expect_cases({
      {{"--foo=bar"}, "error: Unrecognized option: 'foo'"},
      {{"--=x"}, "error: Unrecognized option: ''"},
      {{"--incl"}, "error: Unrecognized option: 'incl'"},
      {{"--HELP"}, "error: Unrecognized option: 'HELP'"},
      {{"-H"}, "error: Unrecognized option: 'H'"},
      {{"--z"}, "error: Unrecognized option: 'z'"},
      {{"---list"}, "error: Unrecognized option: '-list'"},
      {{"-list"}, "error: Unrecognized option: 'l'"},
  });
}

// --h=1 is reported as 'h', not under its canonical name 'help'. An empty inline value, as in
// --help=, still counts as a value.
TEST(ArgParserTest, ValueErrorsNameTheOptionAsTyped) {
  expect_cases({
      {{"--list=yes"}, "error: Option 'list' does not take an argument"},
      {{"--h=1"}, "error: Option 'h' does not take an argument"},
      {{"--help="}, "error: Option 'help' does not take an argument"},
      {{"--skip"}, "error: Argument to option 'skip' missing"},
      {{"-Z"}, "error: Argument to option 'Z' missing"},
      {{"--Z"}, "error: Argument to option 'Z' missing"},
      {{"-qZ"}, "error: Argument to option 'Z' missing"},
      {{"--list", "--color"}, "error: Argument to option 'color' missing"},
  });
}

// Repetition is judged after the whole list has been read, so a later missing value or unknown
// option wins over it. Of two repeated options the earlier in the table is named: list, even when
// nocapture was repeated first. Short and long forms count together, and the message uses the
// canonical name, 'quiet' for -qq.
TEST(ArgParserTest, RepetitionIsCheckedLastInTableOrder) {
  expect_cases({
      {{"--list", "--list"}, "error: Option 'list' given more than once"},
      {{"--test-threads", "1", "--test-threads", "2"},
       "error: Option 'test-threads' given more than once"},
      {{"--nocapture", "--nocapture"}, "error: Option 'nocapture' given more than once"},
      {{"-q", "--quiet"}, "error: Option 'quiet' given more than once"},
      {{"-qq"}, "error: Option 'quiet' given more than once"},
      {{"-h", "-h"}, "error: Option 'help' given more than once"},
      {{"-Z", "a", "-Z", "b"}, "error: Option 'Z' given more than once"},
      {{"--bogus", "--list", "--list"}, "error: Unrecognized option: 'bogus'"},
      {{"--list", "--list", "--skip"}, "error: Argument to option 'skip' missing"},
      {{"--list", "--list", "--test", "--test"}, "error: Option 'test' given more than once"},
      {{"--nocapture", "--nocapture", "--list", "--list"},
       "error: Option 'list' given more than once"},
  });
}

TEST(ArgParserTest, LookupByEitherName) {
  const std::vector<std::string> arguments = {"-h", "--skip", "b", "--skip", "a", "--color=never"};
  const auto parsed = parse_arguments(arguments);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(option_present(*parsed, "h"));
  EXPECT_TRUE(option_present(*parsed, "help"));
  EXPECT_FALSE(option_present(*parsed, "q"));
  EXPECT_FALSE(option_present(*parsed, "quiet"));
  EXPECT_EQ(option_value(*parsed, "color"), "never");
  // Of several occurrences the single lookup returns the first given; option_values() below keeps
  // them all in the order given, unsorted.
  EXPECT_EQ(option_value(*parsed, "skip"), "b");
  EXPECT_EQ(option_value(*parsed, "logfile"), std::nullopt);
  EXPECT_EQ(option_values(*parsed, "skip"), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(option_values(*parsed, "Z").empty());
}

// The errors are built by hand, since none of the parses above ends in MissingOption.
TEST(ArgParserTest, EveryErrorKindHasItsMessage) {
  const std::pair<ArgErrorKind, std::string_view> cases[] = {
      {ArgErrorKind::MissingValue, "Argument to option 'n' missing"},
      {ArgErrorKind::UnrecognizedOption, "Unrecognized option: 'n'"},
      {ArgErrorKind::MissingOption, "Required option 'n' missing"},
      {ArgErrorKind::RepeatedOption, "Option 'n' given more than once"},
      {ArgErrorKind::UnexpectedValue, "Option 'n' does not take an argument"},
  };
  for (const auto& [kind, expected] : cases) {
    EXPECT_EQ(arg_error_message(ArgError{kind, "n"}), expected);
  }
}
