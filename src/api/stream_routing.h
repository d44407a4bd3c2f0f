#pragma once

namespace runner::detail {

// Lets runs that capture output route std::cout, std::cerr and std::clog to the
// running test.
void route_library_streams();

}  // namespace runner::detail
