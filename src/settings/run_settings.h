#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ReportFormat : std::uint8_t { Pretty, Terse, Json, Junit };
enum class ColorMode : std::uint8_t { Auto, Always, Never };

// Which tests a run selects by their ignore mark.
enum class IgnoredMode : std::uint8_t {
  Normal,   // tests without the ignore mark
  Include,  // all tests
  Only,     // only tests with the ignore mark
};

// Warn and critical durations of one kind of test, in milliseconds; warn <= critical.
struct ThresholdPair {
  std::uint64_t warn_ms = 0;
  std::uint64_t critical_ms = 0;

  friend bool operator==(const ThresholdPair&, const ThresholdPair&) = default;
};

struct TimeThresholds {
  bool fail_on_excess = false;
  ThresholdPair unit;
  ThresholdPair integration;
  ThresholdPair doctest;

  friend bool operator==(const TimeThresholds&, const TimeThresholds&) = default;
};

// The settings of one invocation, built once from the command line and environment.
struct RunSettings {
  bool list_only = false;
  std::vector<std::string> name_filters;
  bool exact_match = false;
  std::vector<std::string> skip_filters;
  IgnoredMode ignored_mode = IgnoredMode::Normal;
  bool run_tests = true;
  bool run_benchmarks = false;
  bool force_in_process = false;
  bool exclude_panic_tests = false;
  bool fail_fast = false;
  std::optional<std::string> log_file;
  bool no_capture = false;
  bool show_output = false;
  ColorMode color_mode = ColorMode::Auto;
  ReportFormat report_format = ReportFormat::Pretty;
  std::optional<std::uint64_t> thread_count;
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  std::optional<TimeThresholds> time_thresholds;

  friend bool operator==(const RunSettings&, const RunSettings&) = default;
};
