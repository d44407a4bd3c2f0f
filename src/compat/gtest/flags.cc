/*
 * Translates GoogleTest's command line for the harness. take_flags removes the GoogleTest
 * arguments, turning some into harness options and storing others as fields for the caller to act
 * on. A filter value it stored can then be given to filter_selects, which tests one name at a time
 * through any_matches and glob_matches, and list_in_gtest_layout groups names under their suites.
 * Nothing is kept between calls.
 */
#include "compat/gtest/flags.h"

#include <algorithm>
#include <charconv>

namespace testing::internal {
namespace {

bool glob_matches(std::string_view pattern, std::string_view name) {
  // `star` is the place of the last '*' met in the pattern, and `resume` the place in the name
  // where the text it covers ends for now.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last '*' takes one more character and matching restarts just after it.
      // With "*b" and "abb", it first covers "a", the pattern runs out at the second "b", and
      // covering "ab" then succeeds. Earlier stars need no second try, so there is no recursion.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool any_matches(std::string_view patterns, std::string_view name) {
  for (;;) {
    const std::size_t colon = patterns.find(':');
    // Without a colon the count is npos and substr takes all that is left, so the last pattern
    // needs no case of its own.
    if (glob_matches(patterns.substr(0, colon), name)) return true;
    if (colon == std::string_view::npos) return false;
    patterns.remove_prefix(colon + 1);
  }
}

// An empty value counts as true, so a bare --gtest_brief switches the flag on.
bool truthy(std::string_view value) { return value.empty() || (value != "0" && value != "false" && value != "f"); }

Result<int, std::string> number(std::string_view flag, std::string_view value) {
  int parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // The whole value must be used up: "3x" parses as 3 but stops at the "x" and is refused, as are
  // an empty value and one too large for an int.
  if (error != std::errc() || end != value.data() + value.size()) {
    return std::unexpected("--gtest_" + std::string(flag) + " takes a whole number, not `" + std::string(value) + "`");
  }
  return parsed;
}

// Flags that tune what GoogleTest itself does and mean nothing here.
constexpr std::string_view kIgnored[] = {"print_time", "death_test_style", "catch_exceptions", "print_utf8",
                                         "stack_trace_depth", "throw_on_failure", "break_on_failure",
                                         "install_failure_signal_handler", "death_test_use_fork",
                                         "recreate_environments_when_repeating", "fail_if_no_test_linked",
                                         "fail_if_no_test_selected", "stream_result_to"};

}  // namespace

// Strings are moved out of `args` as they are met, and the remainder is put back only at the end.
// After an error `args` may hold moved-from strings, so the caller must not go on with it.
Result<GoogleTestFlags, std::string> take_flags(std::vector<std::string>& args, std::string_view program) {
  GoogleTestFlags flags;
  std::vector<std::string> rest;
  bool shuffle = false;
  std::optional<int> seed;
  for (std::string& arg : args) {
    std::string_view text = arg;
    if (text.starts_with("--gtest_")) {
      text.remove_prefix(8);
    } else if (text.starts_with("-gtest_")) {
      text.remove_prefix(7);
    } else {
      rest.push_back(std::move(arg));
      continue;
    }
    const std::size_t equals = text.find('=');
    const std::string_view flag = text.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    if (flag == "filter") {
      flags.filter = std::string(value);
    } else if (flag == "list_tests") {
      flags.list_tests = truthy(value);
    } else if (flag == "output") {
      if (!value.starts_with("xml")) {
        return std::unexpected("--gtest_output takes xml[:PATH] here; the harness writes JSON with --format json");
      }
      // "xml:" is four characters long: "xml:out/" gives "out/", while "xml" and "xml:" alone fall
      // back to the default name.
      std::string path = value.size() > 4 ? std::string(value.substr(4)) : "test_detail.xml";
      if (path.ends_with('/')) {
        // Only the last part of the program's path is used: "out/" and "bin/tests" give
        // "out/tests.xml".
        const std::size_t slash = program.rfind('/');
        path += std::string(slash == std::string_view::npos ? program : program.substr(slash + 1)) + ".xml";
        flags.xml_output_in_folder = true;
      }
      flags.xml_output = path;
    } else if (flag == "also_run_disabled_tests") {
      if (truthy(value)) flags.options.emplace_back("--include-ignored");
    } else if (flag == "repeat") {
      auto repeat = number(flag, value);
      if (!repeat) return std::unexpected(repeat.error());
      flags.repeat = *repeat;
    } else if (flag == "shuffle") {
      shuffle = truthy(value);
    } else if (flag == "random_seed") {
      auto parsed = number(flag, value);
      if (!parsed) return std::unexpected(parsed.error());
      seed = *parsed;
      flags.random_seed = *parsed;
    } else if (flag == "brief") {
      if (truthy(value)) flags.options.emplace_back("--quiet");
    } else if (flag == "fail_fast") {
      if (truthy(value)) flags.options.emplace_back("--fail-fast");
    } else if (flag == "color") {
      // A word in neither list means "auto", so an unknown colour setting is not an error.
      const std::string_view colour = value == "yes" || value == "true" || value == "t" || value == "1" ? "always"
                                      : value == "no" || value == "false" || value == "f" || value == "0" ? "never"
                                                                                                          : "auto";
      flags.options.emplace_back("--color");
      flags.options.emplace_back(colour);
    } else if (std::find(std::begin(kIgnored), std::end(kIgnored), flag) == std::end(kIgnored)) {
      return std::unexpected("unknown GoogleTest flag `" + arg + "`");
    }
  }
  // Decided after the loop because the seed may come before or after the shuffle flag. A seed
  // without shuffling adds no option, and a seed of 0 is treated like none: the harness gets plain
  // --shuffle.
  if (shuffle) {
    if (seed && *seed != 0) {
      flags.options.emplace_back("--shuffle-seed");
      flags.options.push_back(std::to_string(*seed));
    } else {
      flags.options.emplace_back("--shuffle");
    }
  }
  args = std::move(rest);
  return flags;
}

bool filter_selects(std::string_view filter, std::string_view name) {
  const std::size_t dash = filter.find('-');
  const std::string_view positive = filter.substr(0, dash);
  if (!any_matches(positive.empty() ? std::string_view("*") : positive, name)) return false;
  return dash == std::string_view::npos || !any_matches(filter.substr(dash + 1), name);
}

std::string list_in_gtest_layout(const std::vector<std::string_view>& names) {
  std::string listing;
  std::string_view suite;
  for (const std::string_view name : names) {
    const std::size_t dot = name.find('.');
    // A name without a dot has no suite to stand under and is left out.
    if (dot == std::string_view::npos) continue;
    // Only the previous suite is remembered, so a suite's names must be adjacent to share one
    // heading. The check for an empty listing gives the first name its heading even when its suite
    // part is empty and so equals the initial value.
    if (name.substr(0, dot) != suite || listing.empty()) {
      suite = name.substr(0, dot);
      listing += suite;
      listing += ".\n";
    }
    listing += "  ";
    listing += name.substr(dot + 1);
    listing += '\n';
  }
  return listing;
}

}  // namespace testing::internal
