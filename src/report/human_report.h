#pragma once

// Pieces shared by the pretty and terse writers, which report a run the same way apart
// from the per-test progress.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/io_error.h"
#include "common/test_result.h"
#include "report/run_summary.h"
#include "term/report_sink.h"

inline constexpr std::uint32_t kColourRed = 1;
inline constexpr std::uint32_t kColourGreen = 2;
inline constexpr std::uint32_t kColourYellow = 3;

// A test still running this long is reported once, and goes on.
inline constexpr std::uint64_t kRunningLongSeconds = 60;

// "\nrunning 3 tests (shuffle seed: 42)\n"
void write_run_start(ReportSink& sink, std::uint64_t test_count, std::optional<std::uint64_t> shuffle_seed);

// The captured-output and failure sections, then the "test result:" line. True when no
// test failed.
IoResult<bool> write_run_result(ReportSink& sink, const RunSummary& summary);

// "test parser::empty - should panic ... ", the name padded to `name_width` columns.
std::string result_line_start(const TestEntry& test, std::size_t name_width);

// Text as people see it in the report: control characters escaped (\n, \u{1b}) and
// bytes that are not UTF-8 as \xFF.
std::string printable(std::string_view text);

// A test's name as result lines show it: with " - should panic" for such tests.
std::string shown_name(const TestEntry& test);

// The columns the widest shown name takes, for aligning result lines.
std::size_t name_width(std::span<const TestEntry* const> tests);

// The rest of a result line after the start: the coloured result word and what follows
// it (the ignore reason, the time with --report-time, a benchmark's figure), then "\n".
void write_result_word(ReportSink& sink, const TestResult& result, bool show_time);

// "test x has been running for over 60 seconds\n"
std::string running_long_line(const TestEntry& test);

// Elapsed seconds with exactly two decimals: "1.23".
std::string seconds_two_decimals(const Elapsed& elapsed);

// "name: test", one listed entry as people and the log file see it.
std::string listing_line(const TestEntry& entry, std::string_view kind);
void append_listing_line(std::string& line, const TestEntry& entry, std::string_view kind);

// "ok name", one finished test as the log file records it.
std::string log_line(const TestResult& result);

// "1 test" or "{count} tests".
std::string counted(std::uint64_t count, std::string_view noun);

// A benchmark's figure as result lines show it: "   1,234 ns/iter (+/- 56)".
std::string bench_figure_text(const BenchFigure& figure);
