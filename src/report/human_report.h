#pragma once

// Pieces shared by the pretty and terse writers, which report a run the same way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/io_error.h"
#include "report/run_summary.h"
#include "settings/run_settings.h"
#include "term/report_sink.h"

inline constexpr std::uint32_t kColourRed = 1;
inline constexpr std::uint32_t kColourGreen = 2;

// Whether the human-readable report colours its result word. The terminal test is
// made only when the mode leaves it to decide.
bool decide_color(ColorMode mode, bool no_capture, bool (*stdout_is_terminal)());

// Writes one piece in full and flushes it.
IoResult<> write_piece(ReportSink& sink, std::string_view bytes);

// Writes `word`, wrapped in colour sequences when colour is enabled on a terminal sink.
IoResult<> write_coloured_word(ReportSink& sink, bool color_enabled, std::string_view word,
                               std::uint32_t colour);

// "\nrunning 3 tests (shuffle seed: 42)\n"
IoResult<> write_run_start(ReportSink& sink, std::uint64_t test_count,
                           std::optional<std::uint64_t> shuffle_seed);

// The successes section when asked for, then the "test result:" line. True when no
// test failed.
IoResult<bool> write_run_result(ReportSink& sink, bool color_enabled, const RunSummary& summary);

// Elapsed seconds with exactly two decimals: "1.23".
std::string seconds_two_decimals(const Elapsed& elapsed);

// "name: test", one listed entry as people and the log file see it.
std::string listing_line(const TestEntry& entry, std::string_view kind);

// "1 test" or "{count} tests".
std::string counted(std::uint64_t count, std::string_view noun);
