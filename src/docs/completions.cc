/*
 * Turns the option table into completion scripts for three shells, returned as strings. The public
 * functions walk shown_options() in order, and value_kind() decides whether the shell offers a
 * word list, file names or nothing for an option's value. The shells quote and describe options
 * differently, so the helpers take the separator and the quote escape as arguments. Nothing is
 * kept between calls.
 */
#include "docs/completions.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "docs/option_values.h"

namespace {

// The check looks at the text so far, not at the position, so an empty first word gets no
// separator after it.
std::string join(const std::vector<std::string>& words, std::string_view separator) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += separator;
    joined += word;
  }
  return joined;
}

// Pieces joined by appending: g++ 12 at -O3 takes `"-" + std::string` for an overlapping
// copy (-Wrestrict).
std::string pieces(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// The names as typed: "-h", "--help".
std::vector<std::string> spellings(const Option& option) {
  // The short name goes first, so the order is fixed where both exist; there are at most two
  // entries.
  std::vector<std::string> names;
  if (!option.short_name.empty()) names.push_back(pieces({"-", option.short_name}));
  if (!option.long_name.empty()) names.push_back(pieces({"--", option.long_name}));
  return names;
}

// The first line of the description, for the one-line summaries shells show.
std::string summary(const Option& option) {
  const std::vector<std::string> lines = description_lines(option);
  std::string line = lines.empty() ? std::string() : lines.front();
  // One closing mark is dropped, so "Values:" becomes "Values"; a description without lines gives
  // an empty summary.
  if (!line.empty() && (line.back() == ':' || line.back() == '.')) line.pop_back();
  return line;
}

// `text` inside single quotes, for bash, zsh and fish alike.
std::string single_quoted(std::string_view text, std::string_view quote_escape) {
  // A quote inside the text must not end the word. For bash and zsh the escape closes the quotes,
  // adds a literal quote and reopens them: it's becomes 'it'\''s'. Fish reads \' inside the
  // quotes: 'it\'s'.
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += quote_escape;
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

std::string bash_completion() {
  // For --name=va the last three words are --name, = and va, so prev is moved back by two to the
  // option. With the cursor right after '=', prev is the option already and only cur has to be
  // emptied.
  std::string script =
      "# bash completion for runner, generated from its option table.\n"
      "# For a test program built on the runner harness: complete -F _runner PROGRAM\n"
      "_runner() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  # --option=value arrives as three words: the option, '=' and the value.\n"
      "  if [[ $cur == = ]]; then\n"
      "    cur=\n"
      "  elif [[ $prev == = ]] && (( COMP_CWORD >= 2 )); then\n"
      "    prev=${COMP_WORDS[COMP_CWORD-2]}\n"
      "  fi\n"
      "  case $prev in\n";
  // Flags are collected here too, though they get no case arm: after a flag the script falls
  // through to the list of names.
  std::vector<std::string> all;
  for (const Option& option : shown_options()) {
    const std::vector<std::string> names = spellings(option);
    all.insert(all.end(), names.begin(), names.end());
    switch (value_kind(option)) {
      case ValueKind::None: break;
      case ValueKind::Choices:
        // The names joined by "|" are the case pattern, and the choices become one quoted word
        // that compgen splits at spaces: the hint a|b gives 'a b'.
        script += "    " + join(names, "|") + ")\n      COMPREPLY=($(compgen -W " +
                  single_quoted(join(value_choices(option), " "), "'\\''") +
                  " -- \"$cur\"))\n      return ;;\n";
        break;
      case ValueKind::File:
        script += "    " + join(names, "|") + ")\n      COMPREPLY=($(compgen -f -- \"$cur\"))\n      return ;;\n";
        break;
      case ValueKind::Free:
        // Returning with no replies keeps option names from being offered where a free value
        // belongs, even one that starts with '-'.
        script += "    " + join(names, "|") + ")\n      return ;;\n";
        break;
    }
  }
  script += "  esac\n"
            "  if [[ $cur == -* ]]; then\n"
            "    COMPREPLY=($(compgen -W " + single_quoted(join(all, " "), "'\\''") + " -- \"$cur\"))\n"
            "  fi\n"
            "}\n"
            "complete -F _runner runner\n";
  return script;
}

std::string zsh_completion() {
  std::string script =
      "#compdef runner\n"
      "# zsh completion for runner, generated from its option table.\n"
      "# For a test program built on the runner harness: compdef _runner PROGRAM\n"
      "_arguments -s -S \\\n";
  for (const Option& option : shown_options()) {
    const std::vector<std::string> names = spellings(option);
    // Brackets and backslashes end or escape the description in an _arguments word.
    std::string description;
    for (const char c : summary(option)) {
      if (c == '[' || c == ']' || c == '\\') description += '\\';
      description += c;
    }
    std::string value;
    switch (value_kind(option)) {
      case ValueKind::None: break;
      case ValueKind::Choices:
        // The parts are message and action: the hint a|b gives ":a|b:(a b)".
        value = pieces({":", option.hint, ":(", join(value_choices(option), " "), ")"});
        break;
      case ValueKind::File: value = pieces({":", option.hint, ":_files"}); break;
      // A single space as the action shows the hint as a message and offers no matches.
      case ValueKind::Free: value = pieces({":", option.hint, ": "}); break;
    }
    // A value after '=' (long) or right after the letter (short), or in the next word.
    const auto described = [&](const std::string& name) {
      std::string text = name;
      if (option.kind != OptionKind::Flag) text += name.starts_with("--") ? "=" : "+";
      return text + "[" + description + "]" + value;
    };
    // Without the star, zsh stops offering an option once it is on the line.
    const std::string repeat = option.kind == OptionKind::Multi ? "*" : "";
    if (names.size() == 2) {
      // Two spellings need two specs; the list in parentheses stops zsh from offering one after
      // the other was used. It has to stand before the star and the name.
      const std::string exclusion = pieces({"(", join(names, " "), ")"});
      for (const std::string& name : names) {
        script += "  " + single_quoted(exclusion + repeat + described(name), "'\\''") + " \\\n";
      }
    } else {
      // One spelling has nothing to exclude. front() relies on the option having at least one
      // name.
      script += "  " + single_quoted(repeat + described(names.front()), "'\\''") + " \\\n";
    }
  }
  // The specs above end in a line continuation, so this one, for the filters, must come last and
  // without a backslash.
  script += "  '*:filter: '\n";
  return script;
}

std::string fish_completion() {
  std::string script =
      "# fish completion for runner, generated from its option table.\n"
      "# For a test program built on the runner harness: complete -c PROGRAM --wraps runner\n";
  for (const Option& option : shown_options()) {
    std::string line = "complete -c runner";
    if (!option.short_name.empty()) line += " -s " + std::string(option.short_name);
    if (!option.long_name.empty()) line += " -l " + std::string(option.long_name);
    switch (value_kind(option)) {
      case ValueKind::None: break;
      case ValueKind::Choices:
        line += " -x -a " + single_quoted(join(value_choices(option), " "), "\\'");
        break;
      case ValueKind::File: line += " -r -F"; break;
      case ValueKind::Free: line += " -x"; break;
    }
    std::string description;
    for (const char c : summary(option)) {
      if (c == '\\') description += '\\';
      description += c;
    }
    script += line + " -d " + single_quoted(description, "\\'") + "\n";
  }
  return script;
}
