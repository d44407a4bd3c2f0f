#pragma once

// An in-process run reports from one thread while tests run on others, and results wait
// a moment before that thread formats and writes them. A signal that ends the process on
// a test's thread gives the reporting thread a moment to write what it has first.

// For the lifetime of a run, on the thread that writes the report.
class ReportHandoverScope {
 public:
  ReportHandoverScope();
  ~ReportHandoverScope();
  ReportHandoverScope(const ReportHandoverScope&) = delete;
  ReportHandoverScope& operator=(const ReportHandoverScope&) = delete;
};

// In a handler of a signal that ends the process: on any thread but the reporting one,
// asks that thread to write the report so far and waits for it, a quarter of a second at
// most (it may never come: it may wait for a lock the signalled thread holds). Safe in a
// signal handler.
void wait_for_report_at_signal();

// For the reporting thread, each time it has handed on what it had: true when a signal
// waits for the report to be written, which report_written_at_signal then tells it.
bool report_wanted_at_signal();
void report_written_at_signal();

// Whether this thread writes the report of a run under way.
bool is_reporting_thread();
