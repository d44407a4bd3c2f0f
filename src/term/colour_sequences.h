#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "term/terminal_entry.h"

// How many foreground colours the terminal offers: its colors value, and only when it
// can set both foreground and background.
std::uint32_t colour_count(const TerminalEntry& entry);

// A sequence to emit, nothing when the terminal has none, or the expansion's error.
using ColourSequence = Result<std::optional<std::string>, std::string>;

// The bytes that set the foreground to `colour`.
ColourSequence foreground_sequence(const TerminalEntry& entry, std::uint32_t colours,
                                   std::uint32_t colour);

// The bytes that reset the display attributes, from the first of sgr0, sgr and op.
ColourSequence reset_sequence(const TerminalEntry& entry);
