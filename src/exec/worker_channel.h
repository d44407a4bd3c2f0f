#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "exec/worker_protocol.h"

// A test's result as it came from its worker, with the output that came before it.
struct WorkerReport {
  Record record;
  std::string output;
};

// The run's side of a worker's two pipes: reads them as they fill and pairs each result
// record with the output its separator ended.
class WorkerChannel {
 public:
  WorkerChannel(Marker marker, int records_fd, int output_fd);

  // Reads what the pipes hold, a bounded amount: more when the worker has ended, since
  // a process a test left behind may still write to the output pipe. Each test whose
  // record and output have both come goes to `deliver` as soon as they have, in the
  // order the worker ran them. `records` and `output` say which pipes to read: those
  // the poll found ready.
  using Deliver = std::function<void(WorkerReport&&)>;
  void read(const Deliver& deliver, bool at_end, bool records = true, bool output = true);
  // Once the worker has ended: the records whose separator never came, the first with
  // the output left; then `rest` is the output of a test that did not finish.
  std::vector<WorkerReport> take_unpaired();
  std::string rest();

 private:
  // Delivers `piece` with its record; false when the record has not come yet.
  bool pair(OutputPiece& piece, const Deliver& deliver);

  int records_fd_;
  int output_fd_;
  bool records_open_ = true;  // until a read finds the end
  bool output_open_ = true;
  RecordReader records_;
  OutputSplitter output_;
  std::deque<Record> results_;  // waiting for the end of their test's output
  std::deque<OutputPiece> unpaired_;  // ended outputs waiting for their records
};
