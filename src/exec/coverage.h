#pragma once

// Keeps the coverage counters of a program built with coverage (GCC's gcov, clang's
// source-based profile) right when its tests run in forked workers: a worker starts
// from the harness's counters and ends with _exit, so neither runtime would see its
// counts. In a program built without coverage each of these does nothing.

// In the harness, before it forks its first worker.
void coverage_prepare_workers();

// First thing in a forked worker: forgets the counts it has from the harness, which the
// harness itself reports.
void coverage_worker_started();

// Last thing in a worker that ends on its own: hands the worker's counts over. A test
// that calls exit ends its worker through the runtimes' own exit path, which writes
// them too; a worker killed by a signal cannot, and its counts are lost.
void coverage_worker_ending();
