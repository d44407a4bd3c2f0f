/*
 * Passes the process arguments to runtime_start, which calls run_harness once it has prepared the
 * process.
 */
#include "entry/run_harness.h"
#include "entry/runtime_start.h"

int main(int argc, char** argv) { return runtime_start(argc, argv, &run_harness); }
