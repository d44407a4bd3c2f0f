#pragma once

// What a run and the worker processes that run its tests share: the plan in shared
// memory, and the records that report each result on a worker's output pipe.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/test_result.h"
#include "exec/capture_buffer.h"

// Names of the environment variables that make a start of the test program run one
// test by name, and measure it when it is a benchmark.
inline constexpr const char* kInvokeVariable = "__TEST_INVOKE";
inline constexpr const char* kBenchVariable = "__TEST_BENCH_BENCHMARKS";

// A worker's current test, for the parent: which one, and since when.
struct WorkerSlot {
  std::atomic<std::uint64_t> position_plus_one;  // 0: between tests
  std::atomic<std::uint64_t> started;            // monotonic nanoseconds
};

// What a run shares with its worker processes, in memory they all map; the workers'
// slots follow it.
struct SharedPlan {
  std::atomic<std::uint64_t> next;  // the next position in the run's tests
  std::atomic<std::uint32_t> stop;  // no test is to start any more
  std::uint32_t worker_count;
  unsigned char marker[16];  // opens every result record on a worker's pipe

  WorkerSlot* slots() { return reinterpret_cast<WorkerSlot*>(this + 1); }

  static std::size_t size_for(std::uint32_t workers) {
    return sizeof(SharedPlan) + workers * sizeof(WorkerSlot);
  }
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the plan is shared between processes");

// A result as a record on the pipe: the marker, the payload's length, the payload.
std::string encode_record(std::span<const unsigned char, 16> marker, std::uint64_t position,
                          const TestResult& result);

// A decoded record: the plan position and the result without its test and output.
struct Record {
  std::uint64_t position = 0;
  TestResult result;
};

// Splits one worker's pipe into the output of its tests and their records. Output
// before a record belongs to that record's test.
class RecordReader {
 public:
  explicit RecordReader(std::span<const unsigned char, 16> marker);

  // Takes bytes as they come, in pieces of any size.
  void feed(std::string_view bytes);
  // The next complete record, with the output that came before it; nothing when the
  // bytes so far hold none.
  std::optional<Record> next(std::string& output);
  // What came after the last record: the output of a test that did not finish.
  std::string rest();

 private:
  unsigned char marker_[16];
  std::string pending_;  // bytes not yet sorted into output or records
  CaptureBuffer output_;
};
