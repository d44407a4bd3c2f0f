#pragma once

#include <string>

namespace runner::detail {

// The calling thread's context in scope, outermost first, as lines to follow a failure's
// report; "" when there is none.
std::string context_lines();

}  // namespace runner::detail
