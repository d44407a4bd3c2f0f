/*
 * Writes a listing or a run as JSON objects, one to a line. Each event is put together by a Line
 * in the writer's line_ buffer and handed to the sink as a view into that buffer, so only one Line
 * may be in the making on it at a time, and the view holds only until the next one starts. Text
 * values are escaped on the way in by word or json_string, while member expects a value that is
 * JSON already. The JsonFileMember each writer keeps carries over from one test to the next.
 */
#include "report/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "common/hex.h"
#include "common/tag_words.h"
#include "common/utf8.h"
#include "report/decimal_text.h"

namespace {

// Bytes that go into a JSON string unchanged; the quote and the backslash would end the string or
// start an escape.
constexpr PlainBytes kJsonPlain = printable_ascii_except("\"\\");

// `text` escaped for a JSON string, without the quotes.
void append_json_escaped(std::string& out, std::string_view text) {
  const auto escape = [](std::string& to, std::uint32_t code_point) {
    switch (code_point) {
      case '"': to += "\\\""; return true;
      case '\\': to += "\\\\"; return true;
      case '\n': to += "\\n"; return true;
      case '\r': to += "\\r"; return true;
      case '\t': to += "\\t"; return true;
      default:
        // JSON requires an escape below 0x20; 0x7F gets one as well, though JSON would allow it
        // bare. These values fit in two hex digits: 0x1B splits into 1 and 11.
        if (code_point >= 0x20 && code_point != 0x7F) return false;
        to += "\\u00";
        to += kHexDigits[code_point >> 4];
        to += kHexDigits[code_point & 0xF];
        return true;
    }
  };
  // A JSON string has no form for a raw byte, so its value is dropped and the replacement
  // character takes its place.
  append_escaped(out, text, kJsonPlain, escape, [](std::string& to, std::uint8_t) { to += "\\ufffd"; });
}

// An object line "{ \"k\": v, ... }\n" built member by member in the writer's buffer,
// which keeps its size from line to line: each piece is copied in place, with no
// allocation and no string call per piece.
class Line {
 public:
  // Earlier content stays in the buffer and is overwritten from the start, so used_ alone says
  // where this line ends. After the brace used_ is 1, which marks an object that has no member
  // yet.
  explicit Line(std::string& buffer) : buffer_(buffer) { put("{"); }

  // The value goes in without quotes or escapes, so it has to be valid JSON: a number, true or
  // false, or an array from json_words.
  Line& member(std::string_view key, std::string_view raw_value) {
    open(key);
    put(raw_value);
    return *this;
  }
  Line& word(std::string_view key, std::string_view value) {
    open(key);
    put("\"");
    // The plain start of the value is copied straight into the buffer, and only the rest goes
    // through a temporary string, so a value that is plain to its end needs none.
    const std::size_t plain = plain_prefix(value, kJsonPlain);
    put(value.substr(0, plain));
    if (plain < value.size()) {
      std::string escaped;
      append_json_escaped(escaped, value.substr(plain));
      put(escaped);
    }
    put("\"");
    return *this;
  }
  Line& number(std::string_view key, std::uint64_t value) {
    open(key);
    // A 64-bit number has at most 20 digits, so 24 bytes hold it and the result needs no error
    // check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value);
    put(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
    return *this;
  }
  // Where the test is defined, so an editor can open it; nothing when that is unknown.
  // Tests of one file follow each other and share its path: its JSON form is kept in
  // `file` and made again only for another path.
  Line& place(const TestEntry& test, JsonFileMember& file) {
    if (test.file.empty()) return *this;
    // The kept path starts out empty and an empty test.file has returned above, so the first test
    // with a file builds the member.
    if (test.file != file.path) {
      file.path.assign(test.file);
      file.member.clear();
      Line member(file.member);
      member.word("file", test.file);
      // The buffer may have grown past what was written, so it is cut to the bytes in use. For
      // a.cc that leaves `{ "file": "a.cc"`, without a closing brace because done() is not called.
      file.member.resize(member.used_);
    }
    // Without the line's opening "{ " or ", " that Line puts first.
    put(used_ == 1 ? " " : ", ");
    put(std::string_view(file.member).substr(2));
    return number("line", test.line);
  }
  std::string_view done() {
    put(" }\n");
    return std::string_view(buffer_.data(), used_);
  }

 private:
  void open(std::string_view key) {
    put(used_ == 1 ? " \"" : ", \"");
    // Keys are not escaped, so they must be plain text, as the literals passed here are.
    put(key);
    put("\": ");
  }
  [[gnu::always_inline]] void put(std::string_view bytes) {
    // `bytes` must not point into buffer_: grow may move the storage and leave the view dangling
    // before the copy.
    if (used_ + bytes.size() > buffer_.size()) grow(bytes.size());
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // At least doubles the size, so a long line is moved only a few times, and takes more when one
  // piece needs it: an empty buffer given 1 byte becomes max(0, 0 + 1) = 1.
  [[gnu::noinline]] void grow(std::size_t more) { buffer_.resize(std::max(2 * buffer_.size(), used_ + more)); }

  std::string& buffer_;
  std::size_t used_ = 0;
};

std::string_view result_event(TestOutcome outcome) {
  switch (outcome) {
    case TestOutcome::Passed:
    case TestOutcome::Measured: return "ok";
    case TestOutcome::Failed:
    case TestOutcome::TimeLimitExceeded: return "failed";
    case TestOutcome::Ignored: return "ignored";
  }
  // Reached only by a value outside the enumerators, which is reported as a failure rather than a
  // pass.
  return "failed";
}

// The words of a tags mark as an array of strings.
std::string json_words(std::string_view words) {
  std::string array = "[";
  for (const std::string_view word : tag_words(words)) {
    // The size is 1 while only the bracket is in, so the comma goes before the second word and
    // later ones; no words give "[]".
    if (array.size() > 1) array += ", ";
    array += json_string(word);
  }
  return array + "]";
}

}  // namespace

JsonListing::JsonListing(ReportSink sink, bool marks_honoured)
    : sink_(std::move(sink)), marks_honoured_(marks_honoured) {}

IoResult<> JsonListing::begin_listing() {
  sink_.write(Line(line_).word("type", "suite").word("event", "discovery").done());
  return sink_.status();
}

IoResult<> JsonListing::list_entry(const TestEntry& entry, std::string_view kind) {
  Line line(line_);
  line.word("type", kind).word("event", "discovered").word("name", entry.name).place(entry, file_);
  // The ignored mark is dropped when marks are not honoured, but the reason and the tags below are
  // written either way.
  line.member("ignore", entry.ignored && marks_honoured_ ? "true" : "false");
  if (!entry.ignore_reason.empty()) line.word("ignore_message", entry.ignore_reason);
  if (!entry.tags.empty()) line.member("tags", json_words(entry.tags));
  sink_.write(line.done());
  return sink_.status();
}

IoResult<> JsonListing::end_listing(const ListingSummary& summary) {
  sink_.write(Line(line_)
                  .word("type", "suite")
                  .word("event", "completed")
                  .number("tests", summary.tests)
                  .number("benchmarks", summary.benchmarks)
                  .number("total", summary.tests + summary.benchmarks)
                  .number("ignored", summary.ignored)
                  .done());
  return sink_.status();
}

JsonWriter::JsonWriter(ReportSink sink, bool show_time, bool show_output, bool benchmarks_apart)
    : sink_(std::move(sink)), show_time_(show_time), show_output_(show_output), benchmarks_apart_(benchmarks_apart) {}

IoResult<> JsonWriter::begin_run(std::uint64_t test_count,
                                 std::optional<std::uint64_t> shuffle_seed) {
  Line line(line_);
  line.word("type", "suite").word("event", "started").number("test_count", test_count);
  if (shuffle_seed) line.number("shuffle_seed", *shuffle_seed);
  sink_.write(line.done());
  return sink_.status();
}

IoResult<> JsonWriter::test_started(const TestEntry& test) {
  // The timeout and result events choose the type by this same rule, so a test keeps one type
  // through all its events.
  const std::string_view type = test.benchmark && benchmarks_apart_ ? "bench" : "test";
  sink_.write(Line(line_).word("type", type).word("event", "started").word("name", test.name).place(test, file_).done());
  return sink_.status();
}

IoResult<> JsonWriter::test_timed_out(const TestEntry& test) {
  const std::string_view type = test.benchmark && benchmarks_apart_ ? "bench" : "test";
  sink_.write(Line(line_).word("type", type).word("event", "timeout").word("name", test.name).place(test, file_).done());
  return sink_.status();
}

IoResult<> JsonWriter::test_result(const TestResult& result) {
  const TestEntry& test = *result.test;
  Line line(line_);
  line.word("type", test.benchmark && benchmarks_apart_ ? "bench" : "test")
      .word("event", result_event(result.outcome))
      .word("name", test.name)
      .place(test, file_);
  if (result.bench && result.outcome == TestOutcome::Measured) {
    // decimal_text gives neither an exponent nor NaN or infinity, which JSON cannot express, so
    // its text can go in as a raw number.
    line.member("median", decimal_text(result.bench->median))
        .member("deviation", decimal_text(result.bench->spread))
        .number("iterations", result.bench->iterations);
  }
  if (show_time_ && result.outcome != TestOutcome::Ignored) {
    line.member("exec_time", seconds_text(result.exec_time));
  }
  // A test that was done after one attempt carries neither of these members.
  if (result.attempts > 1) line.member("flaky", result.flaky() ? "true" : "false").number("attempts", result.attempts);
  if (result.outcome == TestOutcome::TimeLimitExceeded) line.word("reason", "time limit exceeded");
  if (!result.message.empty()) line.word("message", result.message);
  // Failed results carry their output in any case, others only with show_output_; empty output
  // adds no member.
  if ((result.failed() || show_output_) && !result.output.empty()) {
    line.word("stdout", result.output);
  }
  sink_.write(line.done());
  return sink_.status();
}

IoResult<bool> JsonWriter::end_run(const RunSummary& summary) {
  // The event word and the returned verdict both come from this one value, so they cannot
  // disagree.
  const bool ok = summary.failed == 0;
  Line line(line_);
  line.word("type", "suite")
      .word("event", ok ? "ok" : "failed")
      .number("passed", summary.passed)
      .number("failed", summary.failed)
      .number("ignored", summary.ignored)
      .number("measured", summary.measured)
      .number("filtered_out", summary.filtered_out);
  if (summary.exec_time) line.member("exec_time", seconds_text(*summary.exec_time));
  sink_.write(line.done());
  return sink_.status(ok);
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  // Room for the text and its two quotes; escapes may still make the string grow.
  out.reserve(text.size() + 2);
  append_json_escaped(out, text);
  out += '"';
  return out;
}
