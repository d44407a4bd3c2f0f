#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The complete help text: usage line, one row per shown option, closing paragraphs and
// the test attributes. `program_name` is the first argument as received.
std::string help_text(std::string_view program_name);

// A description as help rows show it: trimmed, split at line breaks, empty lines dropped,
// words refilled into lines of at most `width` bytes (a longer word stands alone).
std::vector<std::string> wrap_description(std::string_view description, std::size_t width);
