/*
 * Copies what a run or a listing takes from the environment into values that own their text, so
 * the result does not hang on the views the lookups return. A run starts from the listing's result
 * and adds the rest.
 */
#include "settings/run_environment.h"

#include "settings/bridge_filter.h"
#include "settings/env_settings.h"
#include "settings/thread_count.h"

namespace {

std::optional<std::string> text(const Environment& environment, const char* name) {
  const std::optional<std::string_view> value = env_text(environment, name);
  if (!value) return std::nullopt;
  return std::string(*value);
}

}  // namespace

RunEnvironment read_run_environment(const Environment& environment, const RunSettings& settings) {
  RunEnvironment values = read_listing_environment(environment);
  if (const std::optional<std::string_view> filter = env_bridge_filter(environment)) {
    values.bridge_filter = std::string(*filter);
  }
  values.shard = env_shard(environment);
  // A count in the settings means the variable is not even parsed, so a malformed value there
  // cannot end the run.
  if (!settings.thread_count) values.threads = env_thread_count(environment);
  values.xml_output_file = text(environment, kXmlOutputFileVariable);
  values.shard_status_file = text(environment, kShardStatusFileVariable);
  values.premature_exit_file = text(environment, kPrematureExitFileVariable);
  // An empty path becomes an absent one here, so callers can test the optional alone.
  if (values.premature_exit_file && values.premature_exit_file->empty()) values.premature_exit_file.reset();
  return values;
}

RunEnvironment read_listing_environment(const Environment& environment) {
  RunEnvironment values;
  values.tags = env_tags(environment);
  return values;
}
