/*
 * Prepares stream routing and the interposed thread, state and exit functions before runtime_start
 * receives the arguments and run_harness, so they are ready before tests run.
 */
#include <runner/test.h>

#include "api/exit_interposition.h"
#include "api/state_interposition.h"
#include "api/stream_routing.h"
#include "api/thread_inheritance.h"
#include "entry/run_harness.h"
#include "entry/runtime_start.h"

int runner::main(int argc, char** argv) {
  detail::route_library_streams();
  detail::inherit_tests_in_threads();
  detail::notice_state_changes();
  detail::end_tests_that_exit();
  return runtime_start(argc, argv, &run_harness);
}
