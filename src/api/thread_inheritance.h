#pragma once

namespace runner::detail {

// Makes threads started by a test belong to it (their output and failed checks).
void inherit_tests_in_threads();

// Lets worker processes learn which tests changed their descriptors or signal handling.
void notice_state_changes();

// Makes exit and its kin, called by a test of an in-process run, end the test rather
// than the run.
void end_tests_that_exit();

}  // namespace runner::detail
