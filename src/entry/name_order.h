#pragma once

#include <runner/detail/registration.h>

#include <cstdint>
#include <span>

// Sorts indices of `descriptors` by the byte order of the tests' names; two of one name by
// where they were defined (file, then line), whatever order the sections had.
void sort_by_name(std::span<std::uint32_t> order, const runner::detail::TestDescriptor* descriptors);
