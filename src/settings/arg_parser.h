#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "settings/option_table.h"

enum class ArgErrorKind : std::uint8_t {
  MissingValue,
  UnrecognizedOption,
  MissingOption,  // no option is required; kept so every parser failure has a name
  RepeatedOption,
  UnexpectedValue,
};

// Why the argument vector was rejected, and the option name it concerns.
struct ArgError {
  ArgErrorKind kind = ArgErrorKind::UnrecognizedOption;
  std::string name;

  friend bool operator==(const ArgError&, const ArgError&) = default;
};

// The message reported after "error: ".
std::string arg_error_message(const ArgError& error);

// The split argument vector.
struct ParsedArgs {
  // Per table entry, its occurrences in argument order; a flag's occurrence has no value.
  std::array<std::vector<std::optional<std::string>>, kOptionTable.size()> occurrences;
  // Everything that is not an option or an option's value, in order.
  std::vector<std::string> free_args;
};

// Splits the arguments that follow the program name. The first error met is returned.
Result<ParsedArgs, ArgError> parse_arguments(std::span<const std::string> arguments);

namespace arg_parser_detail {

consteval std::size_t option_index(std::string_view name) {
  const std::optional<std::size_t> index = find_option(name);
  if (!index) throw "no option of the table answers to this name";
  return *index;
}

}  // namespace arg_parser_detail

// A table entry named by either of its names; a name the table does not know fails to
// compile.
struct OptionName {
  std::size_t index;

  consteval OptionName(const char* name) : index(arg_parser_detail::option_index(name)) {}
};

bool option_present(const ParsedArgs& parsed, OptionName name);
// The value of the first occurrence.
std::optional<std::string> option_value(const ParsedArgs& parsed, OptionName name);
std::vector<std::string> option_values(const ParsedArgs& parsed, OptionName name);
