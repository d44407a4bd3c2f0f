#pragma once

#include <string>
#include <string_view>

// runner(1) in the man macros: the options from the option table, in help order, and
// the environment, exit statuses and sharding protocol around them.
std::string man_page(std::string_view version);
