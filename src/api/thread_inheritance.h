#pragma once

namespace runner::detail {

// Makes threads started by a test belong to it (their output and failed checks).
void inherit_tests_in_threads();

}  // namespace runner::detail
