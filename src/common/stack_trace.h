#pragma once

#include <cstdint>
#include <string>

// The calling thread's stack as fatal-error reports show it, innermost call first: one
// numbered line a frame with the function's name, then "at FILE:LINE" where the program's
// debug information tells; functions inlined into a frame follow it unnumbered. A frame
// nothing is known about shows its address. The caller's own frame comes first.
std::string stack_trace();

// The lines of `stack_trace()` for frame `index`, whose code is at `pc`.
std::string describe_frame(int index, std::uintptr_t pc);
