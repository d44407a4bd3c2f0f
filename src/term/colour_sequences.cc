/*
 * Turns a terminal's colour capabilities into bytes ready to write. The count is the limit callers
 * pass back as `colours`, so a terminal without usable colours refuses every colour number. A
 * failed expansion comes back as an error, distinct from a missing capability.
 */
#include "term/colour_sequences.h"

#include "term/capability_expander.h"

namespace {

ColourSequence expanded(std::string_view capability, std::span<const std::int32_t> params) {
  auto expansion = expand_capability(capability, params);
  if (!expansion) return std::unexpected<std::string>(std::move(expansion.error()));
  return std::move(*expansion);
}

}  // namespace

std::uint32_t colour_count(const TerminalEntry& entry) {
  if (!entry.string(slot::kSetaf) || !entry.string(slot::kSetab)) return 0;
  return entry.numbers[slot::kColors].value_or(0);
}

ColourSequence foreground_sequence(const TerminalEntry& entry, std::uint32_t colours,
                                   std::uint32_t colour) {
  const auto setaf = entry.string(slot::kSetaf);
  if (colour >= colours || !setaf) return std::nullopt;
  const std::int32_t params[] = {static_cast<std::int32_t>(colour)};
  return expanded(*setaf, params);
}

ColourSequence reset_sequence(const TerminalEntry& entry) {
  // The first slot present wins, even when it is empty or fails to expand; later ones are then not
  // tried.
  for (const std::size_t reset_slot : {slot::kSgr0, slot::kSgr, slot::kOp}) {
    if (const auto reset = entry.string(reset_slot)) return expanded(*reset, {});
  }
  return std::nullopt;
}
