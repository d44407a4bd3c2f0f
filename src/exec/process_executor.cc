#include "exec/process_executor.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "common/elapsed.h"
#include "common/exit_status.h"
#include "common/standard_output.h"
#include "exec/coverage.h"
#include "exec/process_reaper.h"
#include "exec/running_monitor.h"
#include "exec/worker_channel.h"
#include "exec/worker_process.h"
#include "exec/worker_protocol.h"

namespace {

// With no deadline nearer, the run still looks this often, for tests that started
// since it last did.
constexpr std::uint64_t kLongestSleep = 50'000'000;
constexpr std::uint64_t kShortestLook = 500'000;
// How long the workers started so far must have been running tests before another
// starts, and how often that is looked at meanwhile.
constexpr std::uint64_t kRampUp = 10'000'000;
constexpr std::uint64_t kStartLook = 1'000'000;
std::string signal_description(int number) {
  const char* abbreviation = ::sigabbrev_np(number);
  const char* description = ::sigdescr_np(number);
  return "signal " + (abbreviation ? "SIG" + std::string(abbreviation) : std::to_string(number)) +
         (description ? " (" + std::string(description) + ")" : std::string());
}

std::string exit_description(int status) {
  if (WIFSIGNALED(status)) return signal_description(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

// Whether a death test's process ended as its marks ask.
bool ended_as_marked(const TestEntry& test, int status) {
  switch (test.death) {
    case TestEntry::Death::None: return false;
    case TestEntry::Death::Exit: return WIFEXITED(status) && WEXITSTATUS(status) == test.death_value;
    case TestEntry::Death::Signal: return WIFSIGNALED(status) && WTERMSIG(status) == test.death_value;
  }
  return false;
}

struct Worker {
  WorkerProcess process;
  std::optional<WorkerChannel> channel;
  std::uint64_t reported = 0;
  RunningTest running;
  std::uint64_t running_position = 0;
  bool stopped_for_time = false;
  std::uint64_t stopped_at = 0;  // when it was stopped for time
  int stopped_by = 0;  // the signal that stopped it
  std::uint64_t started = 0;  // when it was forked
};

// SIGCHLD as a descriptor to poll, for workers that end or stop; blocked for the run,
// so it is only read.
class ChildSignals {
 public:
  ChildSignals() {
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &child, &previous_);
    fd_ = ::signalfd(-1, &child, SFD_NONBLOCK | SFD_CLOEXEC);
  }
  ~ChildSignals() {
    if (fd_ != -1) ::close(fd_);
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  ChildSignals(const ChildSignals&) = delete;
  ChildSignals& operator=(const ChildSignals&) = delete;

  int fd() const { return fd_; }
  void drain() const {
    // A read short of the buffer has emptied it.
    signalfd_siginfo infos[8];
    while (::read(fd_, infos, sizeof infos) == static_cast<ssize_t>(sizeof infos)) {
    }
  }

 private:
  sigset_t previous_;
  int fd_ = -1;
};

class ProcessExecution {
 public:
  ProcessExecution(std::span<const PlannedTest> tests, const ExecutionOptions& options)
      : tests_(tests),
        options_(options),
        monitor_(options.running_long_nanoseconds, options.test),
        workers_(std::clamp<std::size_t>(options.threads, 1, std::min(tests.size(), kMaxWorkers))),
        started_(tests.size(), false),
        finished_(tests.size(), false),
        announce_starts_(std::any_of(tests.begin(), tests.end(), [this](const PlannedTest& test) {
          return monitor_.stop_after_ms(*test.entry).has_value();
        })) {}

  ~ProcessExecution() {
    for (std::size_t slot = 0; slot < workers_.size(); ++slot) end_worker(slot);
    if (plan_ != nullptr) ::munmap(plan_, plan_size_);
  }

  IoResult<> run(ExecutionListener& listener) {
    listener_ = &listener;
    if (!create_plan()) return fail_all("could not share the test plan with worker processes: " + IoError::os(errno).debug());
    coverage_prepare_workers();
    while (outcome_) {
      bool any_alive = false;
      for (std::size_t slot = 0; slot < workers_.size() && outcome_; ++slot) {
        if (workers_[slot].process.pid > 0) {
          any_alive = true;
        } else if (work_left() && all_workers_busy()) {
          start_worker(slot);
          any_alive = any_alive || workers_[slot].process.pid > 0;
        }
      }
      if (!any_alive && !work_left()) break;
      if (any_alive) wait_and_handle();
      watch_running_tests();
    }
    return outcome_;
  }

 private:
  bool tests_left() const { return plan_->stop.load() == 0 && plan_->next.load() < tests_.size(); }
  bool work_left() const { return tests_left() || (plan_->stop.load() == 0 && !retries_.empty()); }

  // Workers are started one at a time, each once the others are all in a test and have
  // been at it for a while, so that a program whose few tests are quick forks one
  // process, not one per thread.
  bool all_workers_busy() const {
    const std::uint64_t now = monotonic_nanoseconds();
    for (std::size_t slot = 0; slot < workers_.size(); ++slot) {
      const Worker& worker = workers_[slot];
      if (worker.process.pid <= 0) continue;
      if (plan_->slots()[slot].position_plus_one.load() == 0 || now - worker.started < kRampUp) return false;
    }
    return true;
  }
  bool workers_to_start() const {
    return work_left() && std::any_of(workers_.begin(), workers_.end(),
                                      [](const Worker& worker) { return worker.process.pid <= 0; });
  }

  // A test marked for retries whose process ended after `attempts` attempts runs again
  // first in the next worker, while it has attempts left.
  bool retry_later(std::uint64_t position, std::uint32_t attempts, const std::string& why) {
    if (attempts > tests_[position].entry->retries) return false;
    retries_.push_back(RetryStart{position, attempts, why});
    return true;
  }

  bool create_plan() {
    plan_size_ = SharedPlan::size_for(static_cast<std::uint32_t>(workers_.size()));
    void* mapped = ::mmap(nullptr, plan_size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    plan_ = new (mapped) SharedPlan{};
    if (::getrandom(plan_->marker, sizeof plan_->marker, 0) != static_cast<ssize_t>(sizeof plan_->marker)) {
      return false;
    }
    for (std::size_t slot = 0; slot < workers_.size(); ++slot) new (&plan_->slots()[slot]) WorkerSlot{};
    return true;
  }

  // Every test fails with `why`; for a run that cannot use processes at all.
  IoResult<> fail_all(const std::string& why) {
    for (std::size_t position = 0; position < tests_.size() && outcome_; ++position) {
      fail(position, why, "", TestOutcome::Failed);
    }
    return outcome_;
  }

  void start_worker(std::size_t slot) {
    WorkerStart start;
    start.plan = plan_;
    start.slot = slot;
    start.tests = tests_;
    start.options = &options_;
    // A time limit is kept from a test's first moment; other deadlines are far enough
    // off to be found by looking now and then.
    start.announce_starts = announce_starts_;
    start.parent = ReaperScope::run_process();
    if (!retries_.empty() && plan_->stop.load() == 0) {
      start.retry = std::move(retries_.front());
      retries_.pop_front();
    }
    Result<WorkerProcess, int> started = start_worker_process(start);
    if (!started && start.retry) {
      fail(start.retry->position, "could not start a process for the test: " + IoError::os(started.error()).debug(),
           "", TestOutcome::Failed);
      return;
    }
    if (!started) {
      // The test it would have taken fails; the run goes on, and the next start tries again.
      const std::uint64_t position = plan_->next.fetch_add(1);
      if (position < tests_.size()) {
        fail(position, "could not start a process for the test: " + IoError::os(started.error()).debug(), "",
             TestOutcome::Failed);
      }
      return;
    }
    Worker& worker = workers_[slot];
    worker = Worker{};
    worker.started = monotonic_nanoseconds();
    worker.process = *started;
    worker.channel.emplace(Marker(plan_->marker), worker.process.records, worker.process.output);
    ReaperScope::watch_group(slot, worker.process.pid);
  }

  void wait_and_handle() {
    std::vector<pollfd> fds;
    std::vector<std::pair<std::size_t, bool>> owners;  // slot, and whether it is the records pipe
    for (std::size_t slot = 0; slot < workers_.size(); ++slot) {
      const WorkerProcess& process = workers_[slot].process;
      if (process.pid <= 0) continue;
      for (const auto& [fd, records] : {std::pair{process.output, false}, std::pair{process.records, true}}) {
        fds.push_back({fd, POLLIN, 0});
        owners.emplace_back(slot, records);
      }
    }
    fds.push_back({child_signals_.fd(), POLLIN, 0});
    // After a wake that found results, more wait in the pipes a little: one wake for many
    // quick tests. A worker's end cuts the pause short.
    if (pause_before_look_) {
      pause_before_look_ = false;
      const timespec pause{0, static_cast<long>(kShortestLook)};
      ::ppoll(&fds.back(), 1, &pause, nullptr);
    }
    const IoResult<std::uint64_t> idle = stdout_idle();
    if (!idle) {
      give_up(io_failure(idle.error()));
      return;
    }
    std::uint64_t sleep = std::min(sleep_until_due(), *idle);
    // Nothing wakes the run when the next worker is due: it looks then.
    if (workers_to_start()) sleep = std::min(sleep, until_next_start_look());
    const timespec timeout{static_cast<time_t>(sleep / 1'000'000'000), static_cast<long>(sleep % 1'000'000'000)};
    const int ready = ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
    if (ready > 0) {
      // Each worker's pipes are read once a wake, only those that have something.
      for (std::size_t i = 0; i + 1 < fds.size() && outcome_; i += 2) {
        const std::size_t slot = owners[i].first;
        const bool output = fds[i].revents != 0;
        const bool records = fds[i + 1].revents != 0;
        if ((!output && !records) || workers_[slot].process.pid <= 0) continue;
        pause_before_look_ = true;
        read_worker(slot, false, records, output);
      }
      if (fds.back().revents != 0) {
        child_signals_.drain();
        find_ended_workers();
      }
    }
    if (child_signals_.fd() == -1) find_ended_workers();
  }

  // Nanoseconds until the workers started so far may all have been running tests long
  // enough for another to start; a short look once they may.
  std::uint64_t until_next_start_look() const {
    const std::uint64_t now = monotonic_nanoseconds();
    std::uint64_t latest = 0;
    for (const Worker& worker : workers_) {
      if (worker.process.pid > 0) latest = std::max(latest, worker.started + kRampUp);
    }
    return latest > now ? std::max(latest - now, kStartLook) : kStartLook;
  }

  // Nanoseconds until the nearest moment a running test falls due, within bounds.
  std::uint64_t sleep_until_due() const {
    const std::uint64_t now = monotonic_nanoseconds();
    std::uint64_t sleep = kLongestSleep;
    for (const Worker& worker : workers_) {
      if (worker.process.pid <= 0) continue;
      if (const std::optional<std::uint64_t> due = monitor_.next_due(worker.running)) {
        sleep = std::min(sleep, *due - std::min(*due, now));
      }
    }
    return sleep;
  }

  // SIGCHLD said a child ended or stopped: which of the workers. A test that stops its
  // process (SIGSTOP, SIGTSTP) would hold its worker for ever, so a stopped worker ends.
  void find_ended_workers() {
    for (std::size_t slot = 0; slot < workers_.size() && outcome_; ++slot) {
      Worker& worker = workers_[slot];
      if (worker.process.pid <= 0) continue;
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(worker.process.pid), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT) != 0 ||
          info.si_pid == 0) {
        continue;
      }
      if (info.si_code != CLD_STOPPED) {
        worker_exited(slot, info);
        continue;
      }
      worker.stopped_by = info.si_status;
      ::kill(-worker.process.pid, SIGKILL);
      worker_exited(slot, end_of(worker.process.pid));
    }
  }

  // How a worker that is ending ended, looked at without reaping it, so that its process
  // group cannot be reused before it is ended; nothing when that cannot be learnt.
  static std::optional<siginfo_t> end_of(pid_t pid) {
    siginfo_t info{};
    int waited;
    do {
      waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (waited == -1 && errno == EINTR);
    if (waited != 0) return std::nullopt;
    return info;
  }

  // Reports the tests whose record and output have come from the worker in `slot`.
  void read_worker(std::size_t slot, bool at_end, bool records = true, bool output = true) {
    Worker& worker = workers_[slot];
    worker.channel->read(
        [&](WorkerReport&& report) {
          if (outcome_) deliver(worker, std::move(report.record), std::move(report.output));
        },
        at_end, records, output);
  }

  void deliver(Worker& worker, Record record, std::string output) {
    ++worker.reported;
    if (record.position >= tests_.size() || finished_[record.position]) return;
    if (worker.running.test != nullptr && worker.running_position == record.position) worker.running = {};
    record.result.test = tests_[record.position].entry;
    if (record.result.failed() || options_.test.keep_passing_output) record.result.output = std::move(output);
    finish(record.position, std::move(record.result));
  }

  // The worker in `slot` has ended, as `end` says.
  void worker_exited(std::size_t slot, const std::optional<siginfo_t>& end) {
    Worker& worker = workers_[slot];
    const bool waited = end.has_value();
    int status = 0;
    if (waited) status = end->si_code == CLD_EXITED ? W_EXITCODE(end->si_status, 0) : end->si_status;
    read_worker(slot, true);
    if (!outcome_) return;
    // A record whose separator never came: the worker ended between the two.
    for (WorkerReport& report : worker.channel->take_unpaired()) {
      if (!outcome_) return;
      deliver(worker, std::move(report.record), std::move(report.output));
    }
    if (!outcome_) return;
    std::string rest = worker.channel->rest();
    WorkerSlot& shared = plan_->slots()[slot];
    const std::uint64_t current = shared.position_plus_one.exchange(0);
    const bool clean = waited && WIFEXITED(status) && WEXITSTATUS(status) == exit_code(ExitStatus::Success);
    if (current != 0 && !finished_[current - 1]) {
      const std::uint64_t position = current - 1;
      const Elapsed time = elapsed_since(shared.started.load());
      const std::uint32_t attempts = std::max<std::uint32_t>(1, shared.attempts.load());
      if (worker.stopped_for_time) {
        // Its time is up to the stop, not to when its end was seen.
        const Elapsed until_stopped = Elapsed::from_nanoseconds(worker.stopped_at - shared.started.load());
        fail(position, monitor_.stop_message(*tests_[position].entry), std::move(rest), TestOutcome::TimeLimitExceeded,
             until_stopped);
      } else if (waited && ended_as_marked(*tests_[position].entry, status)) {
        TestResult result;
        result.test = tests_[position].entry;
        result.exec_time = time;
        if (options_.test.keep_passing_output) result.output = std::move(rest);
        finish(position, std::move(result));
      } else if (worker.stopped_by != 0) {
        fail(position, "test stopped its process with " + signal_description(worker.stopped_by) +
                           ", and the process was ended",
             std::move(rest), TestOutcome::Failed, time);
      } else {
        std::string why = "test ended its process: " + exit_description(status);
        const TestEntry& test = *tests_[position].entry;
        if (test.death != TestEntry::Death::None) why += ", but it is marked " + expected_death(test);
        if (!retry_later(position, attempts, why)) {
          fail(position, std::move(why), std::move(rest), TestOutcome::Failed, time, attempts);
        }
      }
    } else if (!clean && worker.reported == 0) {
      // Ended before running anything; the test it would have run takes the blame, so a
      // program whose workers cannot start still finishes its run.
      const std::uint64_t position = plan_->next.fetch_add(1);
      if (position < tests_.size()) {
        fail(position, "the process started for the test ended before running it: " + exit_description(status),
             std::move(rest), TestOutcome::Failed);
      }
    }
    end_worker(slot);
  }

  // Ends a worker and whatever it started in its process group, and forgets it.
  void end_worker(std::size_t slot) {
    Worker& worker = workers_[slot];
    WorkerProcess& process = worker.process;
    if (process.pid > 0) {
      ::kill(-process.pid, SIGKILL);
      while (::waitpid(process.pid, nullptr, 0) == -1 && errno == EINTR) {
      }
    }
    ReaperScope::watch_group(slot, 0);
    for (const int fd : {process.output, process.records}) {
      if (fd != -1) ::close(fd);
    }
    worker = Worker{};
  }

  void watch_running_tests() {
    const std::uint64_t now = monotonic_nanoseconds();
    for (std::size_t slot = 0; slot < workers_.size() && outcome_; ++slot) {
      Worker& worker = workers_[slot];
      if (worker.process.pid <= 0) continue;
      const WorkerSlot& shared = plan_->slots()[slot];
      const std::uint64_t current = shared.position_plus_one.load();
      if (current == 0) {
        worker.running = {};  // between tests: nothing falls due
        continue;
      }
      const std::uint64_t position = current - 1;
      const bool newly_seen = worker.running.test == nullptr || worker.running_position != position;
      // The worker wrote every earlier result before it took this test: those come first;
      // and a test that is due may have finished meanwhile.
      if (newly_seen || monitor_.notice_due(worker.running, now) || monitor_.stop_due(worker.running, now)) {
        read_worker(slot, false);
      }
      if (finished_[position] || !outcome_) continue;
      if (worker.running.test == nullptr || worker.running_position != position) {
        worker.running = RunningTest{&tests_[position], shared.started.load(), false};
        worker.running_position = position;
      }
      announce(position);
      if (monitor_.notice_due(worker.running, now) && outcome_) {
        worker.running.noticed = true;
        tell([&] { return listener_->test_timed_out(tests_[position]); });
      }
      if (!worker.stopped_for_time && monitor_.stop_due(worker.running, now)) {
        worker.stopped_for_time = true;
        ::kill(-worker.process.pid, SIGKILL);
        worker.stopped_at = monotonic_nanoseconds();
      }
    }
  }

  void announce(std::uint64_t position) {
    if (started_[position] || !outcome_) return;
    started_[position] = true;
    tell([&] { return listener_->test_started(tests_[position]); });
  }

  void finish(std::uint64_t position, TestResult result) {
    announce(position);
    finished_[position] = true;
    if (options_.fail_fast && result.failed() && plan_ != nullptr) plan_->stop.store(1);
    if (outcome_) tell([&] { return listener_->test_finished(tests_[position], std::move(result)); });
  }

  void fail(std::uint64_t position, std::string message, std::string output, TestOutcome outcome,
            Elapsed time = {}, std::uint32_t attempts = 1) {
    TestResult result;
    result.test = tests_[position].entry;
    result.outcome = outcome;
    result.exec_time = time;
    result.attempts = attempts;
    if (!output.empty() && output.back() != '\n') output += '\n';
    output += message + "\n";
    result.message = std::move(message);
    result.output = std::move(output);
    finish(position, std::move(result));
  }

  // Hands an event to the listener; a signal that ends the run meanwhile waits for it.
  template <typename Call>
  void tell(Call call) {
    IoResult<> written;
    {
      const ReportingScope reporting;
      written = call();
    }
    if (!written) give_up(std::move(written));
  }

  // The report cannot go on: nothing is to run any more.
  void give_up(IoResult<> error) {
    outcome_ = std::move(error);
    if (plan_ != nullptr) plan_->stop.store(1);
    for (const Worker& worker : workers_) {
      if (worker.process.pid > 0) ::kill(-worker.process.pid, SIGKILL);
    }
  }

  std::span<const PlannedTest> tests_;
  const ExecutionOptions& options_;
  RunningMonitor monitor_;
  ReaperScope reaper_;
  ChildSignals child_signals_;
  std::vector<Worker> workers_;
  std::vector<bool> started_;
  std::vector<bool> finished_;
  const bool announce_starts_;
  std::deque<RetryStart> retries_;  // tests whose process ended, to run again
  ExecutionListener* listener_ = nullptr;
  IoResult<> outcome_;
  std::size_t plan_size_ = 0;
  SharedPlan* plan_ = nullptr;
  bool pause_before_look_ = false;
};

}  // namespace

bool processes_available() { return ::access("/proc/self/exe", X_OK) == 0; }

IoResult<> execute_in_processes(std::span<const PlannedTest> tests, const ExecutionOptions& options,
                                ExecutionListener& listener) {
  if (tests.empty()) return {};
  // Tests that are only reported as ignored (every test of a --bench run, say) need no
  // process started for them.
  const auto ignored = [](const PlannedTest& test) { return test.action == TestAction::Ignore; };
  if (std::all_of(tests.begin(), tests.end(), ignored)) {
    for (const PlannedTest& test : tests) {
      if (auto started = listener.test_started(test); !started) return started;
      if (auto finished = listener.test_finished(test, run_test_in_place(test, options.test)); !finished) {
        return finished;
      }
    }
    return {};
  }
  ProcessExecution execution(tests, options);
  return execution.run(listener);
}
