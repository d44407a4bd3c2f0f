/*
 * Lets a signal handler on one thread have the results held by the reporting thread written before
 * the process ends: the handler moves g_handover from running to wanted and polls it, and the
 * reporting thread answers by setting written.
 */
#include "exec/report_handover.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

enum HandoverState : int { kReportRunning, kReportWanted, kReportWritten };

std::atomic<pid_t> g_reporting_thread{0};
std::atomic<int> g_handover{kReportRunning};

}  // namespace

ReportHandoverScope::ReportHandoverScope() {
  g_handover.store(kReportRunning);
  g_reporting_thread.store(::gettid());
}

ReportHandoverScope::~ReportHandoverScope() { g_reporting_thread.store(0); }

void wait_for_report_at_signal() {
  const pid_t reporter = g_reporting_thread.load();
  if (reporter == 0 || reporter == ::gettid()) return;
  int expected = kReportRunning;
  // Succeeds only from kReportRunning, so a later signal does not set a report already wanted or
  // written back to wanted.
  g_handover.compare_exchange_strong(expected, kReportWanted);
  const timespec pause{0, 1'000'000};
  for (int waited = 0; waited < 250 && g_handover.load() != kReportWritten; ++waited) ::nanosleep(&pause, nullptr);
}

bool report_wanted_at_signal() { return g_handover.load() == kReportWanted; }

void report_written_at_signal() { g_handover.store(kReportWritten); }

bool is_reporting_thread() {
  const pid_t reporter = g_reporting_thread.load();
  return reporter != 0 && reporter == ::gettid();
}
