#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/environment.h"
#include "settings/run_settings.h"

inline constexpr const char* kUnstableBootstrapVariable = "UNSTABLE_BOOTSTRAP";
inline constexpr const char* kTimeUnitVariable = "TEST_TIME_UNIT";
inline constexpr const char* kTimeIntegrationVariable = "TEST_TIME_INTEGRATION";
inline constexpr const char* kTimeDoctestVariable = "TEST_TIME_DOCTEST";
inline constexpr const char* kShuffleVariable = "TEST_SHUFFLE";
inline constexpr const char* kShuffleSeedVariable = "TEST_SHUFFLE_SEED";
inline constexpr const char* kNoCaptureVariable = "TEST_NOCAPTURE";
inline constexpr const char* kThreadsVariable = "TEST_THREADS";

// Thresholds of a kind of test whose variable is unset.
inline constexpr ThresholdPair kUnitThresholds{50, 100};
inline constexpr ThresholdPair kIntegrationThresholds{500, 1000};
inline constexpr ThresholdPair kDoctestThresholds{500, 1000};

// The variable's value; a value that is not valid UTF-8 counts as unset.
std::optional<std::string_view> env_text(const Environment& environment, const char* name);

// Set to anything but exactly "0".
bool env_flag(const Environment& environment, const char* name);

// WARN,CRITICAL in milliseconds; a malformed value is a fatal error.
std::optional<ThresholdPair> env_threshold(const Environment& environment, const char* name);

// An unsigned 64-bit seed; a malformed value is a fatal error.
std::optional<std::uint64_t> env_seed(const Environment& environment, const char* name);

// Whether UNSTABLE_BOOTSTRAP is set, to any value.
bool bootstrap_present(const Environment& environment);

// The three threshold pairs, read in the order unit, integration, doctest.
TimeThresholds env_time_thresholds(const Environment& environment, bool fail_on_excess);
