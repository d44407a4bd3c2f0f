/*
 * Builds a fixed eight-colour entry in memory; with parameter 4 its setaf string expands to
 * ESC[34m.
 */
#include "term/fallback_entry.h"

TerminalEntry fallback_entry() {
  TerminalEntry entry;
  entry.names = {"cygwin"};
  entry.numbers[slot::kColors] = 8;
  entry.set_string(slot::kSgr0, "\x1b[0m");
  entry.set_string(slot::kBold, "\x1b[1m");
  entry.set_string(slot::kSetaf, "\x1b[3%p1%dm");
  entry.set_string(slot::kSetab, "\x1b[4%p1%dm");
  return entry;
}
