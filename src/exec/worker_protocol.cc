#include "exec/worker_protocol.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename T>
void put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool take(std::string_view& in, T& value) {
  if (in.size() < sizeof value) return false;
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return true;
}

bool decode(std::string_view payload, Record& record) {
  std::uint8_t outcome = 0;
  std::uint8_t rating = 0;
  std::uint8_t has_bench = 0;
  std::uint64_t nanoseconds = 0;
  BenchFigure figure;
  std::uint32_t message_size = 0;
  if (!take(payload, record.position) || !take(payload, outcome) || !take(payload, rating) ||
      !take(payload, has_bench) || !take(payload, nanoseconds) || !take(payload, figure.median) ||
      !take(payload, figure.spread) || !take(payload, figure.iterations) || !take(payload, message_size) ||
      payload.size() != message_size || outcome > static_cast<std::uint8_t>(TestOutcome::Measured) ||
      rating > static_cast<std::uint8_t>(TimeRating::Critical)) {
    return false;
  }
  record.result.outcome = static_cast<TestOutcome>(outcome);
  record.result.time_rating = static_cast<TimeRating>(rating);
  record.result.exec_time = Elapsed::from_nanoseconds(nanoseconds);
  if (has_bench != 0) record.result.bench = figure;
  record.result.message.assign(payload);
  return true;
}

}  // namespace

std::string encode_record(std::span<const unsigned char, 16> marker, std::uint64_t position,
                          const TestResult& result) {
  std::string payload;
  put(payload, position);
  put(payload, static_cast<std::uint8_t>(result.outcome));
  put(payload, static_cast<std::uint8_t>(result.time_rating));
  put(payload, static_cast<std::uint8_t>(result.bench.has_value()));
  put(payload, result.exec_time.as_nanoseconds());
  const BenchFigure figure = result.bench.value_or(BenchFigure{});
  put(payload, figure.median);
  put(payload, figure.spread);
  put(payload, figure.iterations);
  put(payload, static_cast<std::uint32_t>(result.message.size()));
  payload += result.message;
  std::string record(reinterpret_cast<const char*>(marker.data()), marker.size());
  put(record, static_cast<std::uint32_t>(payload.size()));
  return record + payload;
}

RecordReader::RecordReader(std::span<const unsigned char, 16> marker) {
  std::memcpy(marker_, marker.data(), sizeof marker_);
}

void RecordReader::feed(std::string_view bytes) { pending_.append(bytes); }

std::optional<Record> RecordReader::next(std::string& output) {
  const std::string_view marker(reinterpret_cast<const char*>(marker_), sizeof marker_);
  for (;;) {
    const std::size_t at = pending_.find(marker);
    if (at == std::string::npos) {
      // All but a possible start of the marker is output.
      const std::size_t keep = std::min(pending_.size(), marker.size() - 1);
      output_.append(std::string_view(pending_).substr(0, pending_.size() - keep));
      pending_.erase(0, pending_.size() - keep);
      return std::nullopt;
    }
    output_.append(std::string_view(pending_).substr(0, at));
    pending_.erase(0, at);
    std::string_view rest = std::string_view(pending_).substr(marker.size());
    std::uint32_t size = 0;
    if (!take(rest, size) || rest.size() < size) return std::nullopt;  // not all here yet
    Record record;
    const bool decoded = decode(rest.substr(0, size), record);
    pending_.erase(0, marker.size() + sizeof size + size);
    if (!decoded) continue;  // not ours after all; the bytes are dropped
    output = output_.take();
    return record;
  }
}

std::string RecordReader::rest() {
  output_.append(pending_);
  pending_.clear();
  return output_.take();
}
