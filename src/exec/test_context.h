#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/test_entry.h"
#include "common/test_result.h"
#include "exec/capture_buffer.h"

// In a worker that does not capture in-process, the mark that asks the run to start a
// failure report on a line of its own, and the output pipe it belongs on.
struct ReportLineStart {
  std::string_view mark;
  int output = -1;
};

// The test running on a thread: where its output goes and what has gone wrong in it.
// Threads the test starts share it and may outlive the test, so it is shared, and every
// member is safe to call from any thread.
class TestContext : public std::enable_shared_from_this<TestContext> {
 public:
  TestContext(const TestEntry& test, bool capture, ReportLineStart line_start = {});

  const TestEntry& test() const { return test_; }
  bool capturing() const { return capture_; }

  // What the test prints: kept for the report when capturing, else written out at once.
  void write_output(std::string_view bytes);

  // A failed check: `report` (ending in a line break) goes where the test's output goes
  // (standard error when not capturing), and the test will fail. Every report is part of
  // the failure's message, up to kFailureMessageLimit.
  void add_failure(std::string_view report);
  // A failure whose report has already been written.
  void add_reported_failure(std::string_view message);

  bool failed() const;
  // Keeps `name` and `value` for the test's result; after the test has ended, nothing.
  void add_property(std::string name, std::string value);
  std::vector<TestProperty> take_properties();
  // The test asked to end as ignored, with `reason`; the first such ask counts.
  void skip(std::string_view reason);
  // Why the test skipped itself; none when it did not.
  std::optional<std::string> skip_reason() const;
  // Whether some failure's report contains the text a should_panic test expects.
  bool expected_panic_seen() const;
  // The reports of every failure, one after another, without their last line breaks:
  // whole while they fit kFailureMessageLimit bytes (the first always whole), then a
  // line counting those left out.
  std::string failure_message() const;
  static constexpr std::size_t kFailureMessageLimit = 64 * 1024;
  // What the test wrote. From here on the test is over: what its threads still write
  // goes straight out, and their failures are reported as coming too late. Empty when
  // the test was ended early.
  std::string finish();

  // Ends the test for a thread of it that cannot return (one that called exit), given
  // why it failed and what it wrote. Set by an in-process run, whose process must go on:
  // `process` is the run's, asked once per run rather than per test.
  using EndEarly = std::function<void(std::string why, std::string output)>;
  void set_end_early(EndEarly end, pid_t process);
  // For a thread of the test that called `function` with `status` and is to stop for good:
  // true when the test has been ended, or had ended already; false when nothing can end
  // it early here (a run in worker processes, a process the test forked), and the
  // process is to end as asked.
  [[nodiscard]] bool end_early(std::string_view function, int status);
  bool ended_early() const;

  // The context of the test running on the calling thread, or null.
  static TestContext* current();
  static void set_current(TestContext* context);

 private:
  void note_failure(std::string_view message);

  const TestEntry& test_;
  const bool capture_;
  const ReportLineStart line_start_;
  mutable std::mutex mutex_;
  CaptureBuffer output_;
  std::uint64_t failures_ = 0;
  std::string failure_message_;
  std::uint64_t failures_left_out_ = 0;
  bool expected_panic_seen_ = false;
  std::optional<std::string> skip_reason_;
  std::vector<TestProperty> properties_;
  bool finished_ = false;
  bool ended_early_ = false;
  EndEarly end_early_;
  std::atomic<pid_t> process_{0};  // where end_early_ applies
  const std::thread::id body_thread_ = std::this_thread::get_id();
};

// Makes `context` current on this thread for the scope's lifetime.
class CurrentTest {
 public:
  explicit CurrentTest(TestContext& context) : previous_(TestContext::current()) {
    TestContext::set_current(&context);
  }
  ~CurrentTest() { TestContext::set_current(previous_); }
  CurrentTest(const CurrentTest&) = delete;
  CurrentTest& operator=(const CurrentTest&) = delete;

 private:
  TestContext* previous_;
};
