#pragma once

#include <runner/detail/registration.h>

#include "common/test_entry.h"

#include <string_view>

// A record's name, where the record holds it.
inline std::string_view name_of(const runner::detail::TestRecord& record) {
  return std::string_view(record.name(), record.name_size);
}

// The entry of a test that TEST or BENCH registered: its texts are viewed in its record,
// which lives as long as the program.
TestEntry entry_of(const runner::detail::TestDescriptor& descriptor);
