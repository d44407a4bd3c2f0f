#include "report/json_writer.h"

#include <utility>

#include "common/hex.h"
#include "common/tag_words.h"
#include "common/utf8.h"
#include "report/decimal_text.h"

namespace {

// An object line "{ \"k\": v, ... }\n" built member by member.
class Line {
 public:
  Line& member(std::string_view key, std::string_view raw_value) {
    text_ += text_.size() == 1 ? " \"" : ", \"";
    text_ += key;
    text_ += "\": ";
    text_ += raw_value;
    return *this;
  }
  Line& word(std::string_view key, std::string_view value) {
    return member(key, json_string(value));
  }
  Line& number(std::string_view key, std::uint64_t value) {
    return member(key, std::to_string(value));
  }
  // Where the test is defined, so an editor can open it; nothing when that is unknown.
  Line& place(const TestEntry& test) {
    if (test.file.empty()) return *this;
    return word("file", test.file).number("line", test.line);
  }
  std::string done() {
    text_ += " }\n";
    return std::move(text_);
  }

 private:
  std::string text_ = "{";
};

std::string_view result_event(TestOutcome outcome) {
  switch (outcome) {
    case TestOutcome::Passed:
    case TestOutcome::Measured: return "ok";
    case TestOutcome::Failed:
    case TestOutcome::TimeLimitExceeded: return "failed";
    case TestOutcome::Ignored: return "ignored";
  }
  return "failed";
}

// The words of a tags mark as an array of strings.
std::string json_words(std::string_view words) {
  std::string array = "[";
  for (const std::string_view word : tag_words(words)) {
    if (array.size() > 1) array += ", ";
    array += json_string(word);
  }
  return array + "]";
}

}  // namespace

JsonListing::JsonListing(ReportSink sink, bool marks_honoured)
    : sink_(std::move(sink)), marks_honoured_(marks_honoured) {}

IoResult<> JsonListing::begin_listing() {
  sink_.write(Line().word("type", "suite").word("event", "discovery").done());
  return sink_.status();
}

IoResult<> JsonListing::list_entry(const TestEntry& entry, std::string_view kind) {
  Line line;
  line.word("type", kind).word("event", "discovered").word("name", entry.name).place(entry);
  line.member("ignore", entry.ignored && marks_honoured_ ? "true" : "false");
  if (!entry.ignore_reason.empty()) line.word("ignore_message", entry.ignore_reason);
  if (!entry.tags.empty()) line.member("tags", json_words(entry.tags));
  sink_.write(line.done());
  return sink_.status();
}

IoResult<> JsonListing::end_listing(const ListingSummary& summary) {
  sink_.write(Line()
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
  Line line;
  line.word("type", "suite").word("event", "started").number("test_count", test_count);
  if (shuffle_seed) line.number("shuffle_seed", *shuffle_seed);
  sink_.write(line.done());
  return sink_.status();
}

IoResult<> JsonWriter::test_started(const TestEntry& test) {
  const std::string_view type = test.benchmark && benchmarks_apart_ ? "bench" : "test";
  sink_.write(Line().word("type", type).word("event", "started").word("name", test.name).place(test).done());
  return sink_.status();
}

IoResult<> JsonWriter::test_timed_out(const TestEntry& test) {
  const std::string_view type = test.benchmark && benchmarks_apart_ ? "bench" : "test";
  sink_.write(Line().word("type", type).word("event", "timeout").word("name", test.name).place(test).done());
  return sink_.status();
}

IoResult<> JsonWriter::test_result(const TestResult& result) {
  const TestEntry& test = *result.test;
  Line line;
  line.word("type", test.benchmark && benchmarks_apart_ ? "bench" : "test")
      .word("event", result_event(result.outcome))
      .word("name", test.name)
      .place(test);
  if (result.bench && result.outcome == TestOutcome::Measured) {
    line.member("median", decimal_text(result.bench->median))
        .member("deviation", decimal_text(result.bench->spread))
        .number("iterations", result.bench->iterations);
  }
  if (show_time_ && result.outcome != TestOutcome::Ignored) {
    line.member("exec_time", seconds_text(result.exec_time));
  }
  if (result.attempts > 1) line.member("flaky", result.flaky() ? "true" : "false").number("attempts", result.attempts);
  if (result.outcome == TestOutcome::TimeLimitExceeded) line.word("reason", "time limit exceeded");
  if (!result.message.empty()) line.word("message", result.message);
  if ((result.failed() || show_output_) && !result.output.empty()) {
    line.word("stdout", result.output);
  }
  sink_.write(line.done());
  return sink_.status();
}

IoResult<bool> JsonWriter::end_run(const RunSummary& summary) {
  const bool ok = summary.failed == 0;
  Line line;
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
  out.reserve(text.size() + 2);
  const auto escape = [](std::string& to, std::uint32_t code_point) {
    switch (code_point) {
      case '"': to += "\\\""; return true;
      case '\\': to += "\\\\"; return true;
      case '\n': to += "\\n"; return true;
      case '\r': to += "\\r"; return true;
      case '\t': to += "\\t"; return true;
      default:
        if (code_point >= 0x20 && code_point != 0x7F) return false;
        to += "\\u00";
        to += kHexDigits[code_point >> 4];
        to += kHexDigits[code_point & 0xF];
        return true;
    }
  };
  append_escaped(out, text, escape, [](std::string& to, std::uint8_t) { to += "\\ufffd"; });
  out += '"';
  return out;
}
