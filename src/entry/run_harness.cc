/*
 * Turns the arguments saved by runtime_start into checked strings and runs the harness on them
 * with the registered tests. It must be called after runtime_start has saved them; before that the
 * list is empty.
 */
#include "entry/run_harness.h"

#include <string_view>

#include "common/fatal.h"
#include "common/quote.h"
#include "common/utf8.h"
#include "entry/harness_main.h"
#include "entry/runtime_start.h"
#include "entry/test_registry.h"

std::vector<std::string> read_arguments(std::span<char* const> argv) {
  std::vector<std::string> arguments;
  arguments.reserve(argv.size());
  for (const char* argument : argv) {
    const std::string_view text(argument);
    // Checked before the copy, so whatever reads the returned strings can rely on UTF-8.
    if (!is_valid_utf8(text)) {
      fatal("called `value()` on a result that holds an error: " + quote_debug(text));
    }
    arguments.emplace_back(text);
  }
  return arguments;
}

int run_harness() {
  const std::vector<std::string> arguments = read_arguments(saved_arguments());
  return harness_main(arguments, registered_catalog());
}
