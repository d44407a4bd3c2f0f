#include "report/json_writer.h"

#include <charconv>
#include <utility>

namespace {

constexpr char kHex[] = "0123456789abcdef";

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
  std::string done() {
    text_ += " }\n";
    return std::move(text_);
  }

 private:
  std::string text_ = "{";
};

}  // namespace

JsonWriter::JsonWriter(ReportSink sink) : sink_(std::move(sink)) {}

IoResult<> JsonWriter::begin_listing() {
  return sink_.write(Line().word("type", "suite").word("event", "discovery").done());
}

IoResult<> JsonWriter::list_entry(const TestEntry& entry, std::string_view kind) {
  return sink_.write(Line()
                         .word("type", kind)
                         .word("event", "discovered")
                         .word("name", entry.name)
                         .member("ignore", entry.ignored ? "true" : "false")
                         .done());
}

IoResult<> JsonWriter::end_listing(const ListingSummary& summary) {
  return sink_.write(Line()
                         .word("type", "suite")
                         .word("event", "completed")
                         .number("tests", summary.tests)
                         .number("benchmarks", summary.benchmarks)
                         .number("total", summary.tests + summary.benchmarks)
                         .number("ignored", summary.ignored)
                         .done());
}

IoResult<> JsonWriter::begin_run(std::uint64_t test_count,
                                 std::optional<std::uint64_t> shuffle_seed) {
  Line line;
  line.word("type", "suite").word("event", "started").number("test_count", test_count);
  if (shuffle_seed) line.number("shuffle_seed", *shuffle_seed);
  return sink_.write(line.done());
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
  if (summary.exec_time) line.member("exec_time", json_seconds(*summary.exec_time));
  if (auto written = sink_.write(line.done()); !written) return io_failure(written.error());
  return ok;
}

std::string json_seconds(const Elapsed& elapsed) {
  char buffer[400];  // the fixed form of any double fits
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, elapsed.as_seconds(),
                                    std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}
