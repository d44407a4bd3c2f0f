#pragma once

namespace runner::detail {

// Makes exit and its kin, called by a test of an in-process run, end the test rather
// than the run.
void end_tests_that_exit();

}  // namespace runner::detail
