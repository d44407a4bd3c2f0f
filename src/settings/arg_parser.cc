/*
 * Splits the argument vector into option occurrences and free arguments, guided by kOptionTable.
 * Splitter walks the vector with next_ as its cursor; take_long and take_group find the table
 * entry, and take records the occurrence and may move the cursor on to fetch a value. The
 * functions at the end read the finished ParsedArgs, which holds its own copies of the strings.
 */
#include "settings/arg_parser.h"

#include <cstdint>

#include "common/utf8.h"

namespace {

std::unexpected<ArgError> arg_error(ArgErrorKind kind, std::string_view name) {
  return std::unexpected(ArgError{kind, std::string(name)});
}

// The first character of a short-option group; arguments are UTF-8 text, so a letter may
// take several bytes.
std::string_view first_character(std::string_view text) {
  std::uint32_t code_point = 0;
  const std::size_t length = utf8_sequence(text, code_point);
  // Bytes that do not decode give length 0 and are taken one at a time, so take_group still
  // advances and its loop ends.
  return text.substr(0, length == 0 ? 1 : length);
}

// Good for one run: run moves parsed_ out at the end. The arguments are viewed, not copied, and
// must outlive the object.
class Splitter {
 public:
  explicit Splitter(std::span<const std::string> arguments) : arguments_(arguments) {}

  Result<ParsedArgs, ArgError> run() {
    while (next_ < arguments_.size()) {
      // The cursor moves on before the argument is handled, so take finds a separate value at
      // next_.
      const std::string_view argument = arguments_[next_++];
      // An empty argument and a lone "-" are free arguments. After "--" the rest is free too, even
      // where it starts with a dash.
      if (argument.size() < 2 || argument.front() != '-') {
        parsed_.free_args.emplace_back(argument);
      } else if (argument == "--") {
        while (next_ < arguments_.size()) parsed_.free_args.push_back(arguments_[next_++]);
      } else if (argument[1] == '-') {
        if (auto taken = take_long(argument.substr(2)); !taken)
          return std::unexpected(taken.error());
      } else {
        if (auto taken = take_group(argument.substr(1)); !taken)
          return std::unexpected(taken.error());
      }
    }
    // Repetition is judged only once every argument has been read.
    for (std::size_t i = 0; i < kOptionTable.size(); ++i) {
      // An unrecognized option anywhere in the vector is therefore reported ahead of a repeated
      // one. Among several repeated options, the first in table order is named.
      if (kOptionTable[i].kind != OptionKind::Multi && parsed_.occurrences[i].size() > 1) {
        return arg_error(ArgErrorKind::RepeatedOption, kOptionTable[i].canonical_name());
      }
    }
    return std::move(parsed_);
  }

 private:
  Result<void, ArgError> take_long(std::string_view body) {
    const std::size_t equals = body.find('=');
    // Without "=" the position is npos and substr keeps the whole body. The first "=" splits, so
    // "name=a=b" has the value "a=b", and "name=" has an empty value, which still counts as given
    // and keeps take from using the next argument.
    const std::string_view name = body.substr(0, equals);
    std::optional<std::string_view> inline_value;
    if (equals != std::string_view::npos) inline_value = body.substr(equals + 1);
    const std::optional<std::size_t> index = find_option(name);
    if (!index) return arg_error(ArgErrorKind::UnrecognizedOption, name);
    return take(*index, name, inline_value);
  }

  Result<void, ArgError> take_group(std::string_view letters) {
    while (!letters.empty()) {
      const std::string_view letter = first_character(letters);
      letters.remove_prefix(letter.size());
      const std::optional<std::size_t> index = find_option(letter);
      if (!index) return arg_error(ArgErrorKind::UnrecognizedOption, letter);
      // If a is a flag and b takes a value, "-abc" records a and gives b the value "c", while
      // "-ab" leaves b to use the next argument. An "=" is not special here: "-b=c" gives "=c".
      if (kOptionTable[*index].kind != OptionKind::Flag) {
        // The rest of the group, if any, is this option's value.
        std::optional<std::string_view> inline_value;
        if (!letters.empty()) inline_value = letters;
        return take(*index, letter, inline_value);
      }
      parsed_.occurrences[*index].emplace_back();
    }
    return {};
  }

  // Records one occurrence of entry `index`, typed by the user as `typed`.
  Result<void, ArgError> take(std::size_t index, std::string_view typed,
                                     std::optional<std::string_view> inline_value) {
    auto& occurrences = parsed_.occurrences[index];
    if (kOptionTable[index].kind == OptionKind::Flag) {
      // Tests for presence, not content, so a flag written with a bare trailing "=" is rejected as
      // well.
      if (inline_value) return arg_error(ArgErrorKind::UnexpectedValue, typed);
      occurrences.emplace_back();
    } else if (inline_value) {
      occurrences.emplace_back(std::string(*inline_value));
    } else if (next_ < arguments_.size()) {
      // Whatever the next argument looks like, it is the value.
      occurrences.emplace_back(arguments_[next_++]);
    } else {
      return arg_error(ArgErrorKind::MissingValue, typed);
    }
    return {};
  }

  std::span<const std::string> arguments_;
  std::size_t next_ = 0;
  ParsedArgs parsed_;
};

}  // namespace

std::string arg_error_message(const ArgError& error) {
  const std::string quoted = "'" + error.name + "'";
  switch (error.kind) {
    case ArgErrorKind::MissingValue:
      return "Argument to option " + quoted + " missing";
    case ArgErrorKind::UnrecognizedOption:
      return "Unrecognized option: " + quoted;
    case ArgErrorKind::MissingOption:
      return "Required option " + quoted + " missing";
    case ArgErrorKind::RepeatedOption:
      return "Option " + quoted + " given more than once";
    case ArgErrorKind::UnexpectedValue:
      return "Option " + quoted + " does not take an argument";
  }
  // Reached just for a value outside the enumerators, since each case above returns.
  return "Unrecognized option: " + quoted;
}

Result<ParsedArgs, ArgError> parse_arguments(std::span<const std::string> arguments) {
  return Splitter(arguments).run();
}

bool option_present(const ParsedArgs& parsed, OptionName name) {
  return !parsed.occurrences[name.index].empty();
}

std::optional<std::string> option_value(const ParsedArgs& parsed, OptionName name) {
  const auto& occurrences = parsed.occurrences[name.index];
  if (occurrences.empty()) return std::nullopt;
  // A flag's occurrence holds no value, so a flag that was given also yields nullopt;
  // option_present tells the two apart.
  return occurrences.front();
}

std::vector<std::string> option_values(const ParsedArgs& parsed, OptionName name) {
  std::vector<std::string> values;
  for (const auto& occurrence : parsed.occurrences[name.index]) {
    // Occurrences without a value are left out, so a flag gives an empty vector however often it
    // appears.
    if (occurrence) values.push_back(*occurrence);
  }
  return values;
}
