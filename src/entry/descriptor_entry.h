#pragma once

#include <runner/detail/registration.h>

#include "common/test_entry.h"

// The entry of a test that TEST or BENCH registered: its texts are viewed in its record,
// which lives as long as the program.
TestEntry entry_of(const runner::detail::TestDescriptor& descriptor);
