#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/option_table.h"

// What an option's value is, as its hint in the option table says: the table writes the
// few values an option takes as "a|b|c" in lower case, a file as PATH, and anything else
// (FILTER, SEED, n_threads) as a placeholder.
enum class ValueKind { None, Choices, File, Free };

ValueKind value_kind(const Option& option);

// The values a Choices option takes, in table order.
std::vector<std::string> value_choices(const Option& option);

// The lines of the option's description, as help rows show them before filling.
std::vector<std::string> description_lines(const Option& option);

// The options the help text shows, in its order.
std::vector<Option> shown_options();
