#include "term/colour_sequences.h"

#include "term/capability_expander.h"

namespace {

ColourSequence expanded(const std::string& capability, std::span<const std::int32_t> params) {
  auto expansion = expand_capability(capability, params);
  if (!expansion) return std::unexpected<std::string>(std::move(expansion.error()));
  return std::move(*expansion);
}

}  // namespace

std::uint32_t colour_count(const TerminalEntry& entry) {
  if (!entry.strings.contains("setaf") || !entry.strings.contains("setab")) return 0;
  const auto colors = entry.numbers.find("colors");
  return colors == entry.numbers.end() ? 0 : colors->second;
}

ColourSequence foreground_sequence(const TerminalEntry& entry, std::uint32_t colours,
                                   std::uint32_t colour) {
  const auto setaf = entry.strings.find("setaf");
  if (colour >= colours || setaf == entry.strings.end()) return std::nullopt;
  const std::int32_t params[] = {static_cast<std::int32_t>(colour)};
  return expanded(setaf->second, params);
}

ColourSequence reset_sequence(const TerminalEntry& entry) {
  for (const char* name : {"sgr0", "sgr", "op"}) {
    const auto reset = entry.strings.find(name);
    if (reset != entry.strings.end()) return expanded(reset->second, {});
  }
  return std::nullopt;
}
