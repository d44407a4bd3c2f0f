#include "exec/test_context.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/standard_output.h"
#include "exec/flush_streams.h"

namespace {

thread_local TestContext* t_current = nullptr;

}  // namespace

namespace {

// Whether descriptors `a` and `b` are open on the same file.
bool same_file(int a, int b) {
  struct stat first {};
  struct stat second {};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

TestContext::TestContext(const TestEntry& test, bool capture, ReportLineStart line_start)
    : test_(test), capture_(capture), line_start_(line_start) {}

void TestContext::write_output(std::string_view bytes) {
  if (capture_) {
    const std::lock_guard lock(mutex_);
    if (!finished_) {
      output_.append(bytes);
      return;
    }
  }
  // Live output goes straight to the descriptor: the report's buffer belongs to the
  // main thread. What the streams hold was written before it.
  flush_standard_streams();
  (void)write_all(STDOUT_FILENO, bytes);
}

void TestContext::add_failure(std::string_view report) {
  {
    const std::lock_guard lock(mutex_);
    if (finished_) {
      stderr_write("after test " + std::string(test_.name) + " had ended, one of its threads failed: " +
                   std::string(report));
      return;
    }
    if (capture_) {
      // A test's partial line is its own: the report is not glued to its end.
      if (output_.ends_mid_line()) output_.append("\n");
      output_.append(report);
    }
  }
  if (!capture_) {
    // After what the test printed before it, partial lines included.
    flush_standard_streams();
    // Only into the output pipe: a test that moved standard error elsewhere gets the
    // report alone.
    if (!line_start_.mark.empty() && same_file(STDERR_FILENO, line_start_.output)) {
      (void)write_all(STDERR_FILENO, line_start_.mark);
    }
    stderr_write(report);
  }
  note_failure(report);
}

void TestContext::add_reported_failure(std::string_view message) { note_failure(message); }

void TestContext::note_failure(std::string_view message) {
  while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  const std::lock_guard lock(mutex_);
  if (failures_++ == 0) {
    failure_message_ = message;
  } else if (failures_left_out_ == 0 && failure_message_.size() + 1 + message.size() <= kFailureMessageLimit) {
    failure_message_ += '\n';
    failure_message_ += message;
  } else {
    // Counted only: a test failing a check in a loop must not hold every report.
    ++failures_left_out_;
  }
  if (!test_.expected_panic.empty() && message.find(test_.expected_panic) != std::string_view::npos) {
    expected_panic_seen_ = true;
  }
}

bool TestContext::failed() const {
  const std::lock_guard lock(mutex_);
  return failures_ != 0;
}

void TestContext::add_property(std::string name, std::string value) {
  const std::lock_guard lock(mutex_);
  if (!finished_) properties_.push_back(TestProperty{std::move(name), std::move(value)});
}

std::vector<TestProperty> TestContext::take_properties() {
  const std::lock_guard lock(mutex_);
  return std::move(properties_);
}

void TestContext::skip(std::string_view reason) {
  const std::lock_guard lock(mutex_);
  if (finished_) {
    stderr_write("after test " + std::string(test_.name) + " had ended, one of its threads asked to skip it\n");
    return;
  }
  if (!skip_reason_) skip_reason_ = std::string(reason);
}

std::optional<std::string> TestContext::skip_reason() const {
  const std::lock_guard lock(mutex_);
  return skip_reason_;
}

bool TestContext::expected_panic_seen() const {
  const std::lock_guard lock(mutex_);
  return expected_panic_seen_;
}

std::string TestContext::failure_message() const {
  const std::lock_guard lock(mutex_);
  if (failures_left_out_ == 0) return failure_message_;
  return failure_message_ + "\n[... " + std::to_string(failures_left_out_) + " more " +
         (failures_left_out_ == 1 ? "failure" : "failures") + " not shown ...]";
}

std::string TestContext::finish() {
  const std::lock_guard lock(mutex_);
  finished_ = true;
  return output_.take();
}

void TestContext::set_end_early(EndEarly end, pid_t process) {
  const std::lock_guard lock(mutex_);
  end_early_ = std::move(end);
  process_.store(process);
}

bool TestContext::end_early(std::string_view function, int status) {
  // Before the lock: in a process forked from the run, another thread may have held it.
  if (process_.load() != ::getpid()) return false;
  const std::string call = std::string(function) + "(" + std::to_string(status) + ")";
  std::string output;
  {
    const std::lock_guard lock(mutex_);
    if (finished_) {
      stderr_write("after test " + std::string(test_.name) + " had ended, one of its threads called " + call +
                   ", which stopped that thread\n");
      return true;
    }
    finished_ = true;
    ended_early_ = true;
    output = output_.take();
  }
  std::string why =
      std::this_thread::get_id() == body_thread_ ? "test called " : "a thread the test started called ";
  why += call;
  end_early_(std::move(why), std::move(output));
  return true;
}

bool TestContext::ended_early() const {
  const std::lock_guard lock(mutex_);
  return ended_early_;
}

TestContext* TestContext::current() { return t_current; }

void TestContext::set_current(TestContext* context) { t_current = context; }
