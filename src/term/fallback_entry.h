#pragma once

#include "term/terminal_entry.h"

// The description used for a mintty console whose terminal has no description of its own.
TerminalEntry fallback_entry();
