/*
 * Decides whether a test stays through checks that can each only drop it, the name before the
 * marks.
 */
#include "settings/test_selection.h"

#include <string_view>

namespace {

bool matches(std::string_view name, std::string_view filter, bool exact) {
  // An empty filter is found in every name, but in exact mode it equals only an empty name.
  return exact ? name == filter : name.find(filter) != std::string_view::npos;
}

}  // namespace

bool selected_by_name(const RunSettings& settings, std::string_view name) {
  if (!settings.name_filters.empty()) {
    bool any = false;
    for (const std::string& filter : settings.name_filters) {
      any = any || matches(name, filter, settings.exact_match);
    }
    if (!any) return false;
  }
  for (const std::string& skip : settings.skip_filters) {
    if (matches(name, skip, settings.exact_match)) return false;
  }
  return true;
}

bool selected_by_settings(const RunSettings& settings, const TestEntry& entry) {
  if (!selected_by_name(settings, entry.name)) return false;
  if (settings.exclude_panic_tests && entry.should_panic) return false;
  // Normal and Include answer alike here; only Only drops entries without the mark.
  return settings.ignored_mode != IgnoredMode::Only || entry.ignored;
}
