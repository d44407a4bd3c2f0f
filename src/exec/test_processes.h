#pragma once

// Makes this process the one that adopts the orphans of what it starts, so processes
// that tests start and leave are still within reach when the run ends.
void adopt_test_processes();

// Kills every child of every thread of this process, and the children they leave,
// and reaps them: what in-process tests started and left running.
void end_test_processes();

// For the lifetime of an in-process run: adopts, then ends, what its tests start.
class TestProcessScope {
 public:
  TestProcessScope() { adopt_test_processes(); }
  ~TestProcessScope() { end_test_processes(); }
  TestProcessScope(const TestProcessScope&) = delete;
  TestProcessScope& operator=(const TestProcessScope&) = delete;
};
