#pragma once

// What surrounds a run whose output is captured: the streams a test program's library
// layer owns (C++ streams) are routed to the running test, and a process that is about
// to end through std::terminate says which test ended it.

// How the library layer starts and stops routing its streams; unset in a program
// without that layer.
struct StreamRouting {
  void (*start)() = nullptr;
  void (*stop)() = nullptr;
};
void set_stream_routing(StreamRouting routing);

// For the lifetime of a run: streams routed when `capture`, and std::terminate
// reporting the test that was running on its thread.
class RunCaptureScope {
 public:
  explicit RunCaptureScope(bool capture);
  ~RunCaptureScope();
  RunCaptureScope(const RunCaptureScope&) = delete;
  RunCaptureScope& operator=(const RunCaptureScope&) = delete;

 private:
  bool routed_;
  void (*previous_terminate_)();
};
