#include "exec/report_handover.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

enum State : int { kRunning, kWanted, kWritten };

std::atomic<pid_t> g_reporter{0};
std::atomic<int> g_state{kRunning};

}  // namespace

ReportHandoverScope::ReportHandoverScope() {
  g_state.store(kRunning);
  g_reporter.store(::gettid());
}

ReportHandoverScope::~ReportHandoverScope() { g_reporter.store(0); }

void wait_for_report_at_signal() {
  const pid_t reporter = g_reporter.load();
  if (reporter == 0 || reporter == ::gettid()) return;
  int expected = kRunning;
  g_state.compare_exchange_strong(expected, kWanted);
  const timespec pause{0, 1'000'000};
  for (int waited = 0; waited < 250 && g_state.load() != kWritten; ++waited) ::nanosleep(&pause, nullptr);
}

bool report_wanted_at_signal() { return g_state.load() == kWanted; }

void report_written_at_signal() { g_state.store(kWritten); }
