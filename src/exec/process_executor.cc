#include "exec/process_executor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "common/elapsed.h"
#include "common/standard_output.h"
#include "exec/coverage.h"
#include "exec/worker_main.h"
#include "exec/worker_protocol.h"

namespace {

constexpr std::uint64_t kWakeNanoseconds = 50'000'000;
constexpr std::uint64_t kShortestLook = 500'000;
// A test still running at this many times its critical time is stopped.
constexpr std::uint64_t kHardLimitFactor = 10;

// Process groups of the live workers, for a signal handler to end them.
constexpr std::size_t kMaxWorkers = 1024;
std::atomic<pid_t> g_worker_groups[kMaxWorkers];
struct sigaction g_previous_int;
struct sigaction g_previous_term;

// Kills every child of this process, adopted ones included, as /proc lists them, and
// reaps it. Only system calls and fixed buffers: it also runs in a signal handler.
void end_child_processes() {
  char path[64] = "/proc/self/task/";
  char digits[24];
  int length = 0;
  for (pid_t pid = ::getpid(); pid > 0; pid /= 10) digits[length++] = static_cast<char>('0' + pid % 10);
  std::size_t at = std::strlen(path);
  while (length > 0) path[at++] = digits[--length];
  std::memcpy(path + at, "/children", 10);
  // A child that ends while the list is read may have left one of its own to us: look again.
  for (int round = 0; round < 8; ++round) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd == -1) return;
    char list[4096];
    const ssize_t got = ::read(fd, list, sizeof list - 1);
    ::close(fd);
    if (got <= 0) return;
    pid_t pid = 0;
    for (ssize_t i = 0; i <= got; ++i) {
      if (i < got && list[i] >= '0' && list[i] <= '9') {
        pid = pid * 10 + (list[i] - '0');
      } else if (pid > 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
        }
        pid = 0;
      }
    }
  }
}

void end_workers_and_reraise(int signal_number) {
  for (std::atomic<pid_t>& group : g_worker_groups) {
    const pid_t pid = group.load();
    if (pid > 0) ::kill(-pid, SIGKILL);
  }
  end_child_processes();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

std::string exit_description(int status) {
  if (WIFSIGNALED(status)) {
    const int number = WTERMSIG(status);
    const char* abbreviation = ::sigabbrev_np(number);
    const char* description = ::sigdescr_np(number);
    return "signal " + (abbreviation ? "SIG" + std::string(abbreviation) : std::to_string(number)) +
           (description ? " (" + std::string(description) + ")" : std::string());
  }
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

struct Worker {
  pid_t pid = -1;
  int pidfd = -1;
  int pipe = -1;
  std::optional<RecordReader> reader;
  std::uint64_t reported = 0;
  bool stopped_for_time = false;
};

class ProcessExecution {
 public:
  ProcessExecution(std::span<const TestEntry> tests, const ExecutionOptions& options)
      : tests_(tests),
        options_(options),
        workers_(std::clamp<std::size_t>(options.threads, 1, std::min(tests.size(), kMaxWorkers))),
        started_(tests.size(), false),
        finished_(tests.size(), false),
        noticed_(tests.size(), false) {}

  ~ProcessExecution() {
    for (std::size_t slot = 0; slot < workers_.size(); ++slot) end_worker(slot);
    // Processes the tests started and left behind, adopted once their parents ended.
    end_child_processes();
    if (signals_installed_) {
      ::sigaction(SIGINT, &g_previous_int, nullptr);
      ::sigaction(SIGTERM, &g_previous_term, nullptr);
    }
    if (plan_ != nullptr) ::munmap(plan_, plan_size_);
  }

  IoResult<> run(ExecutionListener& listener) {
    listener_ = &listener;
    if (!create_plan()) return fail_all("could not share the test plan with worker processes: " + IoError::os(errno).debug());
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    coverage_prepare_workers();
    struct sigaction ending {};
    ending.sa_handler = &end_workers_and_reraise;
    sigemptyset(&ending.sa_mask);
    ::sigaction(SIGINT, &ending, &g_previous_int);
    ::sigaction(SIGTERM, &ending, &g_previous_term);
    signals_installed_ = true;

    for (std::size_t slot = 0; slot < workers_.size() && outcome_; ++slot) start_worker(slot);
    while (outcome_) {
      bool any_alive = false;
      for (std::size_t slot = 0; slot < workers_.size() && outcome_; ++slot) {
        if (workers_[slot].pid > 0) {
          any_alive = true;
        } else if (tests_left()) {
          start_worker(slot);
          any_alive = any_alive || workers_[slot].pid > 0;
        }
      }
      if (!any_alive && !tests_left()) break;
      if (any_alive) wait_and_handle();
      watch_running_tests();
    }
    return outcome_;
  }

 private:
  bool tests_left() const { return plan_->stop.load() == 0 && plan_->next.load() < tests_.size(); }

  bool create_plan() {
    plan_size_ = SharedPlan::size_for(static_cast<std::uint32_t>(workers_.size()));
    void* mapped = ::mmap(nullptr, plan_size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    plan_ = new (mapped) SharedPlan{};
    plan_->worker_count = static_cast<std::uint32_t>(workers_.size());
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
    if (const int error = spawn(slot); error != 0) {
      // The test it would have taken fails; the run goes on, and the next start tries again.
      const std::uint64_t position = plan_->next.fetch_add(1);
      if (position < tests_.size()) {
        fail(position, "could not start a process for the test: " + IoError::os(error).debug(), "",
             TestOutcome::Failed);
      }
    }
  }

  // Starts a worker in `slot`; an errno value when that cannot be done. A worker is a
  // fork of this process: it has the tests, the settings and the plan already, and
  // starts in a fraction of what starting the program again would cost. The run has
  // started no thread of its own in this mode, so the fork is a sound copy.
  int spawn(std::size_t slot) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    // What this process has buffered must not be written again by the copy.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == -1) {
      const int error = errno;
      ::close(ends[0]);
      ::close(ends[1]);
      return error;
    }
    if (pid == 0) {
      coverage_worker_started();
      const int status = work(slot, ends[1], parent);
      coverage_worker_ending();
      ::_exit(status);
    }
    ::close(ends[1]);
    Worker& worker = workers_[slot];
    worker = Worker{};
    worker.pid = pid;
    worker.pipe = ends[0];
    worker.pidfd = open_pidfd(pid);
    worker.reader.emplace(std::span<const unsigned char, 16>(plan_->marker));
    g_worker_groups[slot].store(pid);
    return 0;
  }

  // In the forked worker: its own process group and descriptors, then the tests.
  int work(std::size_t slot, int pipe, pid_t parent) {
    ::setpgid(0, 0);
    // A worker must not outlive the run that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) return 101;
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    sigset_t nothing;
    sigemptyset(&nothing);
    ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
    const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd == -1 || ::dup2(null_fd, STDIN_FILENO) == -1) return 101;
    if (options_.test.capture &&
        (::dup2(pipe, STDOUT_FILENO) == -1 || ::dup2(pipe, STDERR_FILENO) == -1)) {
      return 101;
    }
    // Records go through a descriptor of the worker's own, whatever a test does to 1
    // and 2; every other descriptor of the run (other workers' pipes, the log file) is
    // closed when a test starts a program.
    int records = ::fcntl(pipe, F_DUPFD_CLOEXEC, 10);
    if (records == -1) records = ::fcntl(pipe, F_DUPFD_CLOEXEC, 3);
    if (records == -1) return 101;
    // The report's buffer belongs to the run; the worker writes none of it.
    stdout_discard();
    WorkerSetup setup;
    setup.plan = plan_;
    setup.slot = static_cast<std::uint32_t>(slot);
    setup.tests = tests_;
    setup.options = options_.test;
    setup.options.capture = false;  // the descriptors are the capture
    setup.fail_fast = options_.fail_fast;
    setup.records = records;
    setup.capturing = options_.test.capture;
    return run_worker(setup);
  }

  void wait_and_handle() {
    std::vector<pollfd> fds;
    std::vector<std::pair<std::size_t, bool>> owners;  // slot, and whether it is the pidfd
    for (std::size_t slot = 0; slot < workers_.size(); ++slot) {
      const Worker& worker = workers_[slot];
      if (worker.pid <= 0) continue;
      fds.push_back({worker.pipe, POLLIN, 0});
      owners.emplace_back(slot, false);
      if (worker.pidfd != -1) {
        fds.push_back({worker.pidfd, POLLIN, 0});
        owners.emplace_back(slot, true);
      }
    }
    // Results wait in the pipes a little: one wake-up for many quick tests.
    const std::uint64_t since = monotonic_nanoseconds() - last_wake_;
    if (since < kShortestLook) {
      const timespec pause{0, static_cast<long>(kShortestLook - since)};
      ::nanosleep(&pause, nullptr);
    }
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(kWakeNanoseconds / 1'000'000));
    last_wake_ = monotonic_nanoseconds();
    if (ready <= 0) {
      reap_without_pidfds();
      return;
    }
    for (std::size_t i = 0; i < fds.size() && outcome_; ++i) {
      if (fds[i].revents == 0) continue;
      const auto [slot, exited] = owners[i];
      if (workers_[slot].pid <= 0) continue;
      if (exited) {
        worker_exited(slot);
      } else {
        drain(slot);
      }
    }
    reap_without_pidfds();
  }

  // Where pidfds are missing, a worker's end is found by asking.
  void reap_without_pidfds() {
    for (std::size_t slot = 0; slot < workers_.size() && outcome_; ++slot) {
      const Worker& worker = workers_[slot];
      if (worker.pid > 0 && worker.pidfd == -1) worker_exited(slot, WNOHANG);
    }
  }

  void drain(std::size_t slot) {
    Worker& worker = workers_[slot];
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(worker.pipe, buffer, sizeof buffer);
      if (got > 0) {
        worker.reader->feed(std::string_view(buffer, static_cast<std::size_t>(got)));
        if (static_cast<std::size_t>(got) < sizeof buffer) break;
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      break;  // drained for now, or the end
    }
    std::string output;
    while (outcome_) {
      std::optional<Record> record = worker.reader->next(output);
      if (!record) break;
      ++worker.reported;
      if (record->position >= tests_.size() || finished_[record->position]) continue;
      record->result.test = &tests_[record->position];
      if (record->result.failed() || options_.test.keep_passing_output) record->result.output = std::move(output);
      finish(record->position, std::move(record->result));
    }
  }

  void worker_exited(std::size_t slot, int flags = 0) {
    Worker& worker = workers_[slot];
    // Looked at without reaping, so the process group cannot be reused before it is ended.
    siginfo_t info{};
    int waited;
    do {
      waited = ::waitid(P_PID, static_cast<id_t>(worker.pid), &info, WEXITED | WNOWAIT | flags);
    } while (waited == -1 && errno == EINTR);
    if (waited == 0 && info.si_pid == 0) return;  // still running
    int status = 0;
    if (waited == 0) {
      status = info.si_code == CLD_EXITED ? W_EXITCODE(info.si_status, 0) : info.si_status;
    }
    drain(slot);
    if (!outcome_) return;
    WorkerSlot& shared = plan_->slots()[slot];
    const std::uint64_t current = shared.position_plus_one.exchange(0);
    const bool clean = waited == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (current != 0 && !finished_[current - 1]) {
      const std::uint64_t position = current - 1;
      const Elapsed time = elapsed_since(shared.started.load());
      if (worker.stopped_for_time) {
        const ThresholdPair pair = thresholds_for(*options_.test.thresholds, tests_[position].kind);
        fail(position,
             "test did not finish within " + std::to_string(pair.critical_ms * kHardLimitFactor) +
                 " ms, ten times its critical time, and was stopped",
             worker.reader->rest(), TestOutcome::TimeLimitExceeded, time);
      } else {
        fail(position, "test ended its process: " + exit_description(status), worker.reader->rest(),
             TestOutcome::Failed, time);
      }
    } else if (!clean && worker.reported == 0) {
      // Ended before running anything; the test it would have run takes the blame, so a
      // program whose workers cannot start still finishes its run.
      const std::uint64_t position = plan_->next.fetch_add(1);
      if (position < tests_.size()) {
        fail(position, "the process started for the test ended before running it: " + exit_description(status),
             worker.reader->rest(), TestOutcome::Failed);
      }
    }
    end_worker(slot);
  }

  // Ends a worker and whatever it started in its process group, and forgets it.
  void end_worker(std::size_t slot) {
    Worker& worker = workers_[slot];
    if (worker.pid > 0) {
      ::kill(-worker.pid, SIGKILL);
      while (::waitpid(worker.pid, nullptr, 0) == -1 && errno == EINTR) {
      }
    }
    g_worker_groups[slot].store(0);
    if (worker.pipe != -1) ::close(worker.pipe);
    if (worker.pidfd != -1) ::close(worker.pidfd);
    worker = Worker{};
  }

  void watch_running_tests() {
    const std::uint64_t now = monotonic_nanoseconds();
    for (std::size_t slot = 0; slot < workers_.size() && outcome_; ++slot) {
      Worker& worker = workers_[slot];
      if (worker.pid <= 0) continue;
      const WorkerSlot& shared = plan_->slots()[slot];
      const std::uint64_t current = shared.position_plus_one.load();
      if (current == 0) continue;
      // The worker wrote every earlier result before it took this test: those come first.
      drain(slot);
      if (finished_[current - 1] || !outcome_) continue;
      const std::uint64_t position = current - 1;
      const std::uint64_t running = now - std::min(now, shared.started.load());
      announce(position);
      if (!noticed_[position] && running >= options_.running_long_nanoseconds && outcome_) {
        noticed_[position] = true;
        report(listener_->test_timed_out(tests_[position]));
      }
      if (options_.test.thresholds && options_.test.thresholds->fail_on_excess && !worker.stopped_for_time) {
        const ThresholdPair pair = thresholds_for(*options_.test.thresholds, tests_[position].kind);
        if (running >= pair.critical_ms * 1'000'000 * kHardLimitFactor) {
          worker.stopped_for_time = true;
          ::kill(-worker.pid, SIGKILL);
        }
      }
    }
  }

  void announce(std::uint64_t position) {
    if (started_[position] || !outcome_) return;
    started_[position] = true;
    report(listener_->test_started(tests_[position]));
  }

  void finish(std::uint64_t position, TestResult result) {
    announce(position);
    finished_[position] = true;
    if (options_.fail_fast && result.failed() && plan_ != nullptr) plan_->stop.store(1);
    if (outcome_) report(listener_->test_finished(std::move(result)));
  }

  void fail(std::uint64_t position, std::string message, std::string output, TestOutcome outcome,
            Elapsed time = {}) {
    TestResult result;
    result.test = &tests_[position];
    result.outcome = outcome;
    result.exec_time = time;
    if (!output.empty() && output.back() != '\n') output += '\n';
    output += message + "\n";
    result.message = std::move(message);
    result.output = std::move(output);
    finish(position, std::move(result));
  }

  void report(IoResult<> written) {
    if (written) return;
    outcome_ = std::move(written);
    if (plan_ != nullptr) plan_->stop.store(1);
    // The report cannot go on: nothing is to run any more.
    for (std::size_t slot = 0; slot < workers_.size(); ++slot) {
      if (workers_[slot].pid > 0) ::kill(-workers_[slot].pid, SIGKILL);
    }
  }

  std::span<const TestEntry> tests_;
  const ExecutionOptions& options_;
  std::vector<Worker> workers_;
  std::vector<bool> started_;
  std::vector<bool> finished_;
  std::vector<bool> noticed_;
  ExecutionListener* listener_ = nullptr;
  IoResult<> outcome_;
  std::size_t plan_size_ = 0;
  SharedPlan* plan_ = nullptr;
  bool signals_installed_ = false;
  std::uint64_t last_wake_ = 0;
};

}  // namespace

bool processes_available() { return ::access("/proc/self/exe", X_OK) == 0; }

IoResult<> execute_in_processes(std::span<const TestEntry> tests, const ExecutionOptions& options,
                                ExecutionListener& listener) {
  if (tests.empty()) return {};
  // Tests that are only reported as ignored (every test of a --bench run, say) need no
  // process started for them.
  const auto ignored = [&](const TestEntry& test) { return ignored_without_running(test, options.test); };
  if (std::all_of(tests.begin(), tests.end(), ignored)) {
    for (const TestEntry& test : tests) {
      if (auto started = listener.test_started(test); !started) return started;
      if (auto finished = listener.test_finished(run_test_in_place(test, options.test)); !finished) return finished;
    }
    return {};
  }
  ProcessExecution execution(tests, options);
  return execution.run(listener);
}
