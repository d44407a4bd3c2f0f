/*
 * Takes a test filter from the environment and matches it against entry names as a plain,
 * case-sensitive substring.
 */
#include "settings/bridge_filter.h"

#include <algorithm>

#include "settings/env_settings.h"

std::optional<std::string_view> env_bridge_filter(const Environment& environment) {
  const std::optional<std::string_view> filter = env_text(environment, kBridgeFilterVariable);
  // An empty filter would match every name, so it is reported as no filter.
  if (!filter || filter->empty()) return std::nullopt;
  return filter;
}

bool bridge_filter_keeps(std::string_view filter, const TestEntry& entry) {
  return entry.name.find(filter) != std::string_view::npos;
}
