#include "exec/worker_channel.h"

#include <unistd.h>

#include <cerrno>

namespace {

// Reads from one pipe before the others have their turn.
constexpr int kReadsPerTurn = 16;
// Reads of an ended worker's pipes: more than they can hold, but bounded.
constexpr int kReadsAtEnd = 256;

// Out of the stack, so that what the feed calls does not reach pages 64 KiB further down
// (each a fresh page). Only the run's thread reads workers.
char g_buffer[65536];

// Reads what `fd` holds; false once its writers are all gone.
template <typename Feed>
bool read_pipe(int fd, int reads, Feed feed) {
  for (int done = 0; done < reads; ++done) {
    const ssize_t got = ::read(fd, g_buffer, sizeof g_buffer);
    if (got > 0) {
      feed(std::string_view(g_buffer, static_cast<std::size_t>(got)));
      // A pipe read short of the buffer has emptied it.
      if (static_cast<std::size_t>(got) < sizeof g_buffer) break;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got != 0;
  }
  return true;
}

}  // namespace

WorkerChannel::WorkerChannel(Marker marker, int records_fd, int output_fd)
    : records_fd_(records_fd), output_fd_(output_fd), records_(marker), output_(marker) {}

void WorkerChannel::read(const Deliver& deliver, bool at_end, bool records, bool output) {
  const int reads = at_end ? kReadsAtEnd : kReadsPerTurn;
  if (records && records_open_) {
    records_open_ = read_pipe(records_fd_, reads, [&](std::string_view bytes) {
      records_.feed(bytes);
      while (std::optional<Record> record = records_.next()) {
        if (!record->start) results_.push_back(std::move(*record));
      }
    });
  }
  // Outputs that waited for these records go first, in their order.
  while (!unpaired_.empty() && pair(unpaired_.front(), deliver)) unpaired_.pop_front();
  // Output is sorted as it is read, so a flood is never held whole.
  if (output && output_open_) {
    output_open_ = read_pipe(output_fd_, reads, [&](std::string_view bytes) {
      output_.feed(bytes, [&](OutputPiece&& piece) {
        if (!unpaired_.empty() || !pair(piece, deliver)) unpaired_.push_back(std::move(piece));
      });
    });
  }
}

bool WorkerChannel::pair(OutputPiece& piece, const Deliver& deliver) {
  if (piece.record) {
    deliver({std::move(*piece.record), std::move(piece.output)});
    return true;
  }
  // A separator without its record waits for the record.
  if (results_.empty()) return false;
  if (piece.position != results_.front().position) return true;  // not a test of this worker's
  deliver({std::move(results_.front()), std::move(piece.output)});
  results_.pop_front();
  return true;
}

std::vector<WorkerReport> WorkerChannel::take_unpaired() {
  std::vector<WorkerReport> reports;
  for (Record& record : results_) reports.push_back({std::move(record), reports.empty() ? rest() : std::string()});
  results_.clear();
  return reports;
}

std::string WorkerChannel::rest() {
  std::string text;
  for (const OutputPiece& piece : unpaired_) text += piece.output;
  unpaired_.clear();
  return text + output_.rest();
}
