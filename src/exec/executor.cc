#include "exec/executor.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/elapsed.h"
#include "common/signal_stack.h"
#include "common/standard_output.h"
#include "exec/process_reaper.h"
#include "exec/report_handover.h"
#include "exec/running_monitor.h"
#include "exec/stray_output.h"
#include "exec/test_context.h"

namespace {

struct Event {
  const PlannedTest* test;
  std::optional<TestResult> result;  // none: the test started
};

// Hands one event on as the report's own, so that an ending signal waits for it.
IoResult<> hand_on(ExecutionListener& listener, Event& event) {
  const ReportingScope reporting;
  return event.result ? listener.test_finished(*event.test, std::move(*event.result))
                      : listener.test_started(*event.test);
}

class Execution {
 public:
  Execution(std::span<const PlannedTest> tests, const ExecutionOptions& options)
      : tests_(tests),
        options_(options),
        monitor_(options.running_long_nanoseconds, options.test),
        running_(worker_count()) {}

  ~Execution() { stop_and_join(); }

  IoResult<> run(ExecutionListener& listener) {
    const ReportHandoverScope handover;
    // Past kMostHeld, only a finished test per worker comes: the two hold all, never grown.
    std::vector<Event> batch;
    batch.reserve(kMostHeld + running_.size());
    events_.reserve(kMostHeld + running_.size());
    {
      // A worker that replaces itself (end_early) does so under the lock.
      const std::lock_guard lock(mutex_);
      for (std::size_t worker = 0; worker < running_.size(); ++worker) {
        workers_.emplace_back([this, worker] { work(worker); });
      }
    }
    IoResult<> outcome;
    std::vector<const PlannedTest*> notices;
    for (bool finished = false; !finished;) {
      finished = next_batch(batch, notices);
      if (!idle_failure_) {
        if (outcome) outcome = std::move(idle_failure_);
        idle_failure_ = {};
        stop_.store(true);
      }
      for (Event& event : batch) {
        if (!outcome) continue;
        outcome = hand_on(listener, event);
        if (!outcome) stop_.store(true);
      }
      for (const PlannedTest* test : notices) {
        const ReportingScope reporting;
        if (outcome) outcome = listener.test_timed_out(*test);
        if (!outcome) stop_.store(true);
      }
      if (report_wanted_at_signal()) {
        // The process is about to end by a signal on a test's thread: out with it all.
        (void)stdout_flush();
        report_written_at_signal();
      }
      if (const int signal_number = deferred_ending_signal(); signal_number != 0) {
        // An ending signal came while the report was written: the events already handed
        // on go out first, then the run ends by it.
        std::vector<Event> rest;
        {
          const std::lock_guard lock(mutex_);
          rest.swap(events_);
        }
        for (Event& event : rest) {
          if (!outcome) break;
          outcome = hand_on(listener, event);
        }
        (void)stdout_flush();
        end_for_deferred_signal(signal_number);
      }
    }
    stop_and_join();
    return outcome;
  }

 private:
  std::size_t worker_count() const {
    return std::max<std::size_t>(1, std::min(options_.threads, tests_.size()));
  }

  void work(std::size_t worker) {
    const ThreadSignalStack signal_stack;
    while (!stop_.load()) {
      const std::size_t index = next_.fetch_add(1);
      if (index >= tests_.size()) break;
      const PlannedTest& test = tests_[index];
      const std::uint64_t start = monotonic_nanoseconds();
      publish(Event{&test, std::nullopt}, [&] { running_[worker] = RunningTest{&test, start, false}; }, true);
      std::optional<TestResult> result = run_test_in_place(
          test, options_.test,
          [this, worker, &test, start](std::string why, std::string output) {
            end_early(worker, test, start, std::move(why), std::move(output));
          },
          process_);
      // Ended early: its result is out and another thread has taken this one's place.
      // Nothing of the run may be touched any more; it may be over.
      if (!result) return;
      if (options_.fail_fast && result->failed()) stop_.store(true);
      publish(Event{&test, std::move(*result)}, [&] { running_[worker] = {}; });
    }
    const std::lock_guard lock(mutex_);
    ++finished_workers_;
    wake_main_.notify_all();
  }

  // A thread of the test on `worker` called exit, and stops for good, perhaps the
  // worker's own: the test fails, and a new thread goes on with the worker's tests.
  void end_early(std::size_t worker, const PlannedTest& test, std::uint64_t start, std::string why,
                 std::string output) {
    TestResult result;
    result.test = test.entry;
    result.outcome = TestOutcome::Failed;
    result.exec_time = elapsed_since(start);
    if (!output.empty() && output.back() != '\n') output += '\n';
    output += why + "\n";
    result.message = std::move(why);
    result.output = std::move(output);
    if (options_.fail_fast) stop_.store(true);
    // The new thread belongs to the run, not to the test of the thread starting it.
    TestContext::set_current(nullptr);
    publish(Event{&test, std::move(result)}, [&] {
      running_[worker] = {};
      workers_[worker].detach();
      workers_[worker] = std::thread([this, worker] { work(worker); });
    });
  }

  // Events wait for the main thread's next look rather than waking it: one wake-up for
  // many quick tests instead of one for each. A main thread that falls behind (the
  // workers may have every core) would hold every result of the run at once, each a
  // fresh page's share: a test about to start waits instead, and wakes it.
  template <typename Update>
  void publish(Event event, Update update, bool may_wait = false) {
    std::unique_lock lock(mutex_);
    if (may_wait && events_.size() >= kMostHeld && !stop_.load()) {
      wake_main_.notify_all();
      ++waiting_for_room_;
      room_.wait(lock, [&] { return events_.size() < kMostHeld || stop_.load(); });
      --waiting_for_room_;
    }
    update();
    events_.push_back(std::move(event));
  }

  // Waits for events; true when every worker is done and nothing is left to hand on.
  bool next_batch(std::vector<Event>& batch, std::vector<const PlannedTest*>& notices) {
    batch.clear();
    notices.clear();
    std::unique_lock lock(mutex_);
    while (events_.empty() && finished_workers_ < running_.size()) {
      std::optional<std::uint64_t> deadline;
      const std::uint64_t now = monotonic_nanoseconds();
      for (RunningTest& running : running_) {
        // A test on a thread cannot be stopped: only its notice falls due here.
        if (monitor_.notice_due(running, now)) {
          running.noticed = true;
          notices.push_back(running.test);
        } else if (const std::optional<std::uint64_t> due = monitor_.notice_at(running);
                   due && (!deadline || *due < *deadline)) {
          deadline = due;
        }
      }
      if (!notices.empty()) break;
      std::uint64_t wait = look_interval_;
      if (deadline) wait = std::min(wait, *deadline - now);
      IoResult<std::uint64_t> idle = stdout_idle();
      if (!idle) {
        idle_failure_ = io_failure(std::move(idle.error()));
        break;
      }
      wait = std::min(wait, *idle);
      wake_main_.wait_for(lock, std::chrono::nanoseconds(wait));
      // While nothing happens, look less often.
      if (events_.empty()) look_interval_ = std::min(look_interval_ * 2, kLongestLook);
    }
    if (!events_.empty()) look_interval_ = kShortestLook;
    batch.swap(events_);
    if (waiting_for_room_ != 0) room_.notify_all();
    return events_.empty() && batch.empty() && notices.empty() && finished_workers_ == running_.size();
  }

  // A worker's thread may be replaced while this waits: the threads to join are those
  // that are there once every worker is done.
  void stop_and_join() {
    stop_.store(true);
    std::unique_lock lock(mutex_);
    room_.notify_all();
    wake_main_.wait(lock, [&] { return finished_workers_ == running_.size(); });
    std::vector<std::thread> done;
    done.swap(workers_);
    lock.unlock();
    for (std::thread& worker : done) worker.join();
  }

  std::span<const PlannedTest> tests_;
  const ExecutionOptions& options_;
  // Where a test's exit ends only the test: not in a process one of its threads forked.
  const pid_t process_ = ::getpid();
  const RunningMonitor monitor_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  // Held output that could not be written while waiting; the run ends with it.
  IoResult<> idle_failure_;
  std::mutex mutex_;
  std::condition_variable wake_main_;
  static constexpr std::uint64_t kShortestLook = 500'000;
  static constexpr std::uint64_t kLongestLook = 32'000'000;
  std::uint64_t look_interval_ = kShortestLook;
  static constexpr std::size_t kMostHeld = 512;
  std::condition_variable room_;  // for workers waiting while kMostHeld events are held
  std::size_t waiting_for_room_ = 0;
  std::vector<Event> events_;
  std::vector<RunningTest> running_;
  std::size_t finished_workers_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace

IoResult<> execute_tests(std::span<const PlannedTest> tests, const ExecutionOptions& options,
                         ExecutionListener& listener) {
  if (tests.empty()) return {};
  Execution execution(tests, options);
  return execution.run(listener);
}

InProcessRunScope::InProcessRunScope(bool capture) {
  if (capture) divert_stray_output();
}
