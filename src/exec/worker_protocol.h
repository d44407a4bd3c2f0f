#pragma once

// What a run and the worker processes that run its tests share: the plan in shared
// memory, and how a worker reports on its two pipes. Results travel as records on a
// pipe of their own, which no test writes to, so a message of any size arrives whole
// whatever the test's threads and children write meanwhile. The output pipe, which is
// the tests' descriptors 1 and 2, carries only a short separator after each test, to
// say where one test's output ends; it is written in one piece no larger than the
// pipe's atomic size, so nothing a test writes can land inside it. A result whose record
// fits in that size travels inside its separator, so a quick test costs the worker one
// write, not two.

#include <limits.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// Random bytes of the run that open every record and separator.
inline constexpr std::size_t kMarkerSize = 16;
using Marker = std::span<const unsigned char, kMarkerSize>;

// A separator: the marker, the position of the test whose output it ends, and the size of
// the record payload that follows it (0: the record comes on the records pipe).
inline constexpr std::size_t kSeparatorSize = kMarkerSize + sizeof(std::uint64_t) + sizeof(std::uint32_t);
static_assert(kSeparatorSize <= PIPE_BUF, "a separator is written atomically");

// A worker's current test, for the parent: which one, and since when.
struct WorkerSlot {
  std::atomic<std::uint64_t> position_plus_one;  // 0: between tests
  std::atomic<std::uint64_t> started;            // monotonic nanoseconds
  std::atomic<std::uint32_t> attempts;           // of the current test, the running one included
};

// What a run shares with its worker processes, in memory they all map; the workers'
// slots follow it.
struct SharedPlan {
  std::atomic<std::uint64_t> next;  // the next position in the run's tests
  std::atomic<std::uint32_t> stop;  // no test is to start any more
  unsigned char marker[kMarkerSize];

  WorkerSlot* slots() { return reinterpret_cast<WorkerSlot*>(this + 1); }

  static std::size_t size_for(std::uint32_t workers) {
    return sizeof(SharedPlan) + workers * sizeof(WorkerSlot);
  }
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the plan is shared between processes");

// A test whose process ended in an attempt, to run again: where it is in the plan, and
// the attempts made so far.
struct RetryStart {
  std::uint64_t position = 0;
  std::uint32_t attempts_made = 0;
  std::string last_failure;
};

// A test's result as a record: the marker, the payload's length, the payload.
std::string encode_record(Marker marker, std::uint64_t position, const TestResult& result);
// A record that says a test has started, so the run can time it from its first moment.
std::string encode_start(Marker marker, std::uint64_t position);
// The end of a test's output.
std::string encode_separator(Marker marker, std::uint64_t position);
// A mark in a test's output where a failure report begins: the run starts it on a line of
// its own, after a partial line the test wrote.
std::string encode_line_start(Marker marker);
// The end of a test's output carrying its result, when the two fit in one atomic write.
std::optional<std::string> encode_result_separator(Marker marker, std::uint64_t position, const TestResult& result);

// A decoded record: the plan position, and the result without its test and output, or
// only the start of the test.
struct Record {
  std::uint64_t position = 0;
  bool start = false;
  TestResult result;
};

// Splits a worker's record pipe into records, in pieces of any size.
class RecordReader {
 public:
  explicit RecordReader(Marker marker);

  void feed(std::string_view bytes);
  // The next complete record; nothing when the bytes so far hold none.
  std::optional<Record> next();

 private:
  unsigned char marker_[kMarkerSize];
  std::string pending_;
  std::size_t read_ = 0;  // bytes of pending_ already taken
};

// One test's output, as a separator ended it.
struct OutputPiece {
  std::uint64_t position = 0;
  std::string output;
  std::optional<Record> record;  // when the separator carried the result
};

// Splits a worker's output pipe at its separators. Bytes are sorted as they come, so
// what is held stays within the bound of a CaptureBuffer, whatever a test writes.
class OutputSplitter {
 public:
  explicit OutputSplitter(Marker marker);

  // Takes bytes as they come, in pieces of any size, and hands each test's output to
  // `sink` the moment its separator is whole: a read of many quick tests holds none of
  // them.
  using PieceSink = std::function<void(OutputPiece&&)>;
  void feed(std::string_view bytes, const PieceSink& sink);
  // What came after the last separator: the output of a test that did not finish.
  std::string rest();

 private:
  void scan(std::string_view bytes, const PieceSink& sink);

  unsigned char marker_[kMarkerSize];
  std::string held_;  // a possible start of a separator, or one not all here yet
  CaptureBuffer output_;
};
