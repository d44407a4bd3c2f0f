// The four escapers decode UTF-8 alike and differ only in what they escape and how an
// invalid byte shows.

#include <gtest/gtest.h>

#include "common/quote.h"
#include "report/human_report.h"
#include "report/json_writer.h"
#include "report/junit_writer.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

TEST(EscapersTest, IllFormedSequencesAreInvalidByteByByte) {
  struct Case {
    std::string_view input;
    std::string_view hex;  // each byte as the human forms show it
    std::size_t bytes;     // bytes that do not begin a well-formed sequence
    std::string_view tail;  // what follows them, kept by all four
  };
  const Case cases[] = {
      {"\xFF", R"(\xFF)", 1, ""},
      {"\x80", R"(\x80)", 1, ""},                                 // lone continuation byte
      {"\xC0\xAF", R"(\xC0\xAF)", 2, ""},                         // overlong "/"
      {"\xE0\x80\xAF", R"(\xE0\x80\xAF)", 3, ""},                 // overlong, three bytes
      {"\xF0\x80\x80\xAF", R"(\xF0\x80\x80\xAF)", 4, ""},         // overlong, four bytes
      {"\xED\xA0\x80", R"(\xED\xA0\x80)", 3, ""},                 // surrogate U+D800
      {"\xF4\x90\x80\x80", R"(\xF4\x90\x80\x80)", 4, ""},         // past U+10FFFF
      {"\xE2\x82", R"(\xE2\x82)", 2, ""},                         // cut at the end
      {"\xF0\x9F\x98" "A", R"(\xF0\x9F\x98)", 3, "A"},            // cut by a character
      {"\xC3" "\xC3\xA9", R"(\xC3)", 1, "\xC3\xA9"},              // cut by another sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    EXPECT_EQ(quote_debug(c.input), "\"" + std::string(c.hex) + std::string(c.tail) + "\"");
    EXPECT_EQ(printable(c.input), std::string(c.hex) + std::string(c.tail));
    EXPECT_EQ(json_string(c.input), "\"" + repeated("\\ufffd", c.bytes) + std::string(c.tail) + "\"");
    EXPECT_EQ(xml_escape(c.input), repeated(kReplacement, c.bytes) + std::string(c.tail));
  }
}

TEST(EscapersTest, EachKeepsItsOwnRules) {
  struct Case {
    std::string_view input;
    std::string_view debug;
    std::string_view shown;
    std::string_view json;
    std::string_view xml;
  };
  const Case cases[] = {
      // The extremes of well-formed UTF-8 stay as they are.
      {"\xF4\x8F\xBF\xBF \xC2\xA0", "\"\xF4\x8F\xBF\xBF \xC2\xA0\"", "\xF4\x8F\xBF\xBF \xC2\xA0",
       "\"\xF4\x8F\xBF\xBF \xC2\xA0\"", "\xF4\x8F\xBF\xBF \xC2\xA0"},
      // A C1 control drives a terminal but is valid JSON and XML.
      {"\xC2\x85", R"("\u{85}")", R"(\u{85})", "\"\xC2\x85\"", "\xC2\x85"},
      {std::string_view("\0\x1b\x7f", 3), R"("\0\u{1b}\u{7f}")", R"(\u{0}\u{1b}\u{7f})",
       R"("\u0000\u001b\u007f")", "\xEF\xBF\xBD\xEF\xBF\xBD\x7F"},
      {"\"\\'<&\n", R"("\"\\'<&\n")", R"("\'<&\n)", R"("\"\\'<&\n")", "&quot;\\&apos;&lt;&amp;&#10;"},
      {"\xEF\xBF\xBF", "\"\xEF\xBF\xBF\"", "\xEF\xBF\xBF", "\"\xEF\xBF\xBF\"", "\xEF\xBF\xBD"},  // U+FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    EXPECT_EQ(quote_debug(c.input), c.debug);
    EXPECT_EQ(printable(c.input), c.shown);
    EXPECT_EQ(json_string(c.input), c.json);
    EXPECT_EQ(xml_escape(c.input), c.xml);
  }
}
