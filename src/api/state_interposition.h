#pragma once

namespace runner::detail {

// Lets worker processes learn which tests changed their descriptors or signal handling.
void notice_state_changes();

}  // namespace runner::detail
