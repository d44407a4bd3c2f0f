#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/environment.h"

// The directories searched for compiled descriptions, in order.
std::vector<std::string> terminfo_directories(const Environment& environment);

// The path of the compiled description of `term`: the first candidate path that exists,
// whatever it turns out to hold. Nothing when `term` is empty or no candidate exists.
std::optional<std::string> find_terminal_entry(std::string_view term, const Environment& environment);
