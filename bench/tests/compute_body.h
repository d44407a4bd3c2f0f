#pragma once

#include <cstdint>

// About a millisecond of arithmetic on this machine; never 0.
std::uint64_t spin_about_a_millisecond(std::uint64_t seed);
