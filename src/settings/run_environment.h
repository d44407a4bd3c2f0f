#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/environment.h"
#include "settings/run_settings.h"
#include "settings/shard.h"
#include "settings/tag_selection.h"

inline constexpr const char* kXmlOutputFileVariable = "XML_OUTPUT_FILE";
inline constexpr const char* kShardStatusFileVariable = "TEST_SHARD_STATUS_FILE";
inline constexpr const char* kPrematureExitFileVariable = "TEST_PREMATURE_EXIT_FILE";

// What a run takes from the environment beyond its settings, read before it starts.
struct RunEnvironment {
  std::optional<TagExpression> tags = std::nullopt;
  std::optional<std::string> bridge_filter = std::nullopt;  // not empty
  std::optional<Shard> shard = std::nullopt;
  std::optional<std::uint64_t> threads = std::nullopt;  // read only when the command line gives none
  std::optional<std::string> xml_output_file = std::nullopt;  // where a copy of the report goes as JUnit
  std::optional<std::string> shard_status_file = std::nullopt;
  std::optional<std::string> premature_exit_file = std::nullopt;  // not empty
};

// The values a run reads, in an order that decides which malformed one is reported (the
// shard's before the thread count's); each is a fatal error.
RunEnvironment read_run_environment(const Environment& environment, const RunSettings& settings);

// A listing reads the tags only.
RunEnvironment read_listing_environment(const Environment& environment);
