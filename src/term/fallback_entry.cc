#include "term/fallback_entry.h"

TerminalEntry fallback_entry() {
  TerminalEntry entry;
  entry.names = {"cygwin"};
  entry.numbers = {{"colors", 8}};
  entry.strings = {
      {"sgr0", "\x1b[0m"},
      {"bold", "\x1b[1m"},
      {"setaf", "\x1b[3%p1%dm"},
      {"setab", "\x1b[4%p1%dm"},
  };
  return entry;
}
