/*
 * Turns test results into bytes for a worker's two pipes and back. Frames open with the run's
 * marker; on the records pipe a payload's length and the payload follow, on the output pipe a
 * position, a size and perhaps a payload. Both pipes share one payload layout, written by
 * result_payload and read by decode, so a field changed in one must change in the other. The
 * readers take bytes cut at any point, and keep an incomplete frame until more arrive.
 */
#include "exec/worker_protocol.h"

#include <algorithm>
#include <cstring>

namespace {

enum class RecordKind : std::uint8_t { Result, Start };

// Copies the value's bytes as they lie in memory, in native order and at the type's own width.
// That width is part of the format, hence the casts of sizes to 32 bits at the calls.
template <typename T>
void put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Leaves both arguments untouched when too few bytes remain. The copy goes through memcpy because
// a field may start at any alignment.
template <typename T>
bool take(std::string_view& in, T& value) {
  if (in.size() < sizeof value) return false;
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return true;
}

// A length, then that many bytes.
void put_text(std::string& out, std::string_view text) {
  put(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// A failure may come after the length has been taken from `in`, so the caller must give up the
// whole payload.
bool take_text(std::string_view& in, std::string& text) {
  std::uint32_t size = 0;
  if (!take(in, size) || in.size() < size) return false;
  text.assign(in.substr(0, size));
  in.remove_prefix(size);
  return true;
}

std::string_view as_text(Marker marker) {
  return std::string_view(reinterpret_cast<const char*>(marker.data()), marker.size());
}

std::string framed(Marker marker, const std::string& payload) {
  std::string record(as_text(marker));
  put(record, static_cast<std::uint32_t>(payload.size()));
  return record + payload;
}

// Reads the fields in the order result_payload puts them. On false the record may be half filled,
// and must be dropped.
bool decode_result(std::string_view payload, Record& record) {
  std::uint8_t outcome = 0;
  std::uint8_t rating = 0;
  std::uint8_t has_bench = 0;
  std::uint64_t nanoseconds = 0;
  BenchFigure figure;
  std::uint32_t attempts = 0;
  std::uint32_t message_size = 0;
  // The enum ranges are checked before the casts below. An enumerator with a value above Measured
  // or Critical is refused until these bounds move with it.
  if (!take(payload, outcome) || !take(payload, rating) || !take(payload, has_bench) ||
      !take(payload, nanoseconds) || !take(payload, figure.median) || !take(payload, figure.spread) ||
      !take(payload, figure.iterations) || !take(payload, attempts) || !take(payload, message_size) ||
      payload.size() < message_size ||
      outcome > static_cast<std::uint8_t>(TestOutcome::Measured) ||
      rating > static_cast<std::uint8_t>(TimeRating::Critical)) {
    return false;
  }
  record.result.outcome = static_cast<TestOutcome>(outcome);
  record.result.time_rating = static_cast<TimeRating>(rating);
  record.result.exec_time = Elapsed::from_nanoseconds(nanoseconds);
  record.result.attempts = attempts;
  // The figure's fields travel even without a benchmark, so the layout stays fixed; the flag alone
  // says whether they count.
  if (has_bench != 0) record.result.bench = figure;
  record.result.message.assign(payload.substr(0, message_size));
  payload.remove_prefix(message_size);
  std::uint32_t property_count = 0;
  if (!take(payload, property_count)) return false;
  for (std::uint32_t i = 0; i < property_count; ++i) {
    TestProperty property;
    if (!take_text(payload, property.name) || !take_text(payload, property.value)) return false;
    record.result.properties.push_back(std::move(property));
  }
  // Bytes left over mean the payload is not of this layout, so it is refused.
  return payload.empty();
}

bool decode(std::string_view payload, Record& record) {
  std::uint8_t kind = 0;
  if (!take(payload, kind) || !take(payload, record.position)) return false;
  if (kind == static_cast<std::uint8_t>(RecordKind::Start)) {
    record.start = true;
    return payload.empty();
  }
  return kind == static_cast<std::uint8_t>(RecordKind::Result) && decode_result(payload, record);
}

std::string result_payload(std::uint64_t position, const TestResult& result) {
  std::string payload;
  put(payload, RecordKind::Result);
  put(payload, position);
  put(payload, static_cast<std::uint8_t>(result.outcome));
  put(payload, static_cast<std::uint8_t>(result.time_rating));
  put(payload, static_cast<std::uint8_t>(result.bench.has_value()));
  put(payload, result.exec_time.as_nanoseconds());
  const BenchFigure figure = result.bench.value_or(BenchFigure{});
  put(payload, figure.median);
  put(payload, figure.spread);
  put(payload, figure.iterations);
  put(payload, result.attempts);
  put_text(payload, result.message);
  put(payload, static_cast<std::uint32_t>(result.properties.size()));
  for (const TestProperty& property : result.properties) {
    put_text(payload, property.name);
    put_text(payload, property.value);
  }
  return payload;
}

// The payload size a separator cannot have, which makes it a line-start mark.
constexpr std::uint32_t kLineStart = 0xffffffff;

std::string separator_with(Marker marker, std::uint64_t position, std::string_view payload) {
  std::string separator;
  separator.reserve(kSeparatorSize + payload.size());
  separator += as_text(marker);
  put(separator, position);
  put(separator, static_cast<std::uint32_t>(payload.size()));
  separator += payload;
  return separator;
}

}  // namespace

std::string encode_record(Marker marker, std::uint64_t position, const TestResult& result) {
  return framed(marker, result_payload(position, result));
}

std::optional<std::string> encode_result_separator(Marker marker, std::uint64_t position, const TestResult& result) {
  const std::string payload = result_payload(position, result);
  // A pipe keeps a write of up to PIPE_BUF bytes in one piece. With 4096, the 28 bytes of the
  // separator leave room for a payload of 4068; one byte more and the caller must send the record
  // on its own pipe.
  if (kSeparatorSize + payload.size() > PIPE_BUF) return std::nullopt;
  return separator_with(marker, position, payload);
}

std::string encode_start(Marker marker, std::uint64_t position) {
  std::string payload;
  put(payload, RecordKind::Start);
  put(payload, position);
  return framed(marker, payload);
}

std::string encode_separator(Marker marker, std::uint64_t position) { return separator_with(marker, position, {}); }

// Has a separator's layout, so the splitter parses both alike; the position is filler, and the
// size tells them apart.
std::string encode_line_start(Marker marker) {
  std::string mark;
  mark += as_text(marker);
  put(mark, std::uint64_t{0});
  put(mark, kLineStart);
  return mark;
}

RecordReader::RecordReader(Marker marker) { std::memcpy(marker_, marker.data(), sizeof marker_); }

void RecordReader::feed(std::string_view bytes) {
  // Taken records are dropped only now, so that many small ones cost one move.
  pending_.erase(0, read_);
  read_ = 0;
  pending_.append(bytes);
}

std::optional<Record> RecordReader::next() {
  const std::string_view marker(reinterpret_cast<const char*>(marker_), sizeof marker_);
  for (;;) {
    std::string_view rest = std::string_view(pending_).substr(read_);
    if (!rest.starts_with(marker)) {
      // Only this run's workers write here; bytes that are no record are skipped.
      const std::size_t at = rest.find(marker);
      // Without a marker in sight, the last 15 bytes stay, as they may be the start of one. Of 40
      // unread bytes, 25 are skipped.
      read_ = at == std::string_view::npos ? pending_.size() - std::min(rest.size(), kMarkerSize - 1) : read_ + at;
      if (at == std::string_view::npos) return std::nullopt;
      continue;
    }
    rest.remove_prefix(kMarkerSize);
    std::uint32_t size = 0;
    // read_ has not moved, so the next call parses this frame again from its marker.
    if (!take(rest, size) || rest.size() < size) return std::nullopt;  // not all here yet
    Record record;
    const bool decoded = decode(rest.substr(0, size), record);
    // Moves past the frame even when it did not decode, or the loop would meet it forever. A start
    // record takes 16 + 4 + 9 = 29 bytes.
    read_ += kMarkerSize + sizeof size + size;
    if (decoded) return record;
  }
}

OutputSplitter::OutputSplitter(Marker marker) { std::memcpy(marker_, marker.data(), sizeof marker_); }

void OutputSplitter::feed(std::string_view bytes, const PieceSink& sink) {
  if (held_.empty()) return scan(bytes, sink);
  // Joined in a local string, since scan assigns held_ while it still reads these bytes.
  std::string joined = std::move(held_);
  held_.clear();
  joined.append(bytes);
  scan(joined, sink);
}

void OutputSplitter::scan(std::string_view bytes, const PieceSink& sink) {
  const std::string_view marker(reinterpret_cast<const char*>(marker_), sizeof marker_);
  for (;;) {
    const std::size_t at = bytes.find(marker);
    if (at == std::string_view::npos) {
      // The end may be the start of a separator whose rest is still on its way.
      std::size_t keep = std::min(bytes.size(), kMarkerSize - 1);
      while (keep > 0 && !bytes.ends_with(marker.substr(0, keep))) --keep;
      // Only the longest tail that matches the marker's beginning is held back; the rest is surely
      // output.
      output_.append(bytes.substr(0, bytes.size() - keep));
      held_.assign(bytes.substr(bytes.size() - keep));
      return;
    }
    output_.append(bytes.substr(0, at));
    std::string_view separator = bytes.substr(at + kMarkerSize);
    OutputPiece piece;
    std::uint32_t size = 0;
    if (!take(separator, piece.position) || !take(separator, size) ||
        (size != kLineStart && separator.size() < size)) {
      // Held from the marker on, as the fields were taken from a copy of the view and `bytes`
      // still has them all.
      held_.assign(bytes.substr(at));  // the rest of the separator is on its way
      return;
    }
    // Ends no test: the output gathered so far stays, and what follows joins it.
    if (size == kLineStart) {
      if (output_.ends_mid_line()) output_.append("\n");
      bytes.remove_prefix(at + kSeparatorSize);
      continue;
    }
    if (size != 0) {
      Record record;
      // A payload that gives no result leaves the piece without a record, as after a bare
      // separator.
      if (decode(separator.substr(0, size), record) && !record.start) piece.record = std::move(record);
    }
    piece.output = output_.take();
    bytes.remove_prefix(at + kSeparatorSize + size);
    sink(std::move(piece));
  }
}

std::string OutputSplitter::rest() {
  // No more bytes will complete a separator, so those held back count as output.
  output_.append(held_);
  held_.clear();
  return output_.take();
}
