#pragma once

// Descriptors are constant-initialised; C++20 lets the compiler check it, and a C++17
// build does without the check.
#if defined(__cpp_constinit)
#define RUNNER_DETAIL_CONSTINIT constinit
#else
#define RUNNER_DETAIL_CONSTINIT
#endif
