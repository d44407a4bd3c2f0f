#include "report/human_report.h"

#include <charconv>

bool decide_color(ColorMode mode, bool no_capture, bool (*stdout_is_terminal)()) {
  switch (mode) {
    case ColorMode::Always: return true;
    case ColorMode::Never: return false;
    case ColorMode::Auto: return !no_capture && stdout_is_terminal();
  }
  return false;
}

IoResult<> write_piece(ReportSink& sink, std::string_view bytes) {
  if (auto written = sink.write(bytes); !written) return written;
  return sink.flush();
}

IoResult<> write_coloured_word(ReportSink& sink, bool color_enabled, std::string_view word,
                               std::uint32_t colour) {
  const bool colour_codes = color_enabled && sink.is_terminal();
  if (colour_codes) {
    if (auto set = sink.set_foreground(colour); !set) return io_failure(set.error());
  }
  if (auto written = sink.write(word); !written) return written;
  if (colour_codes) {
    if (auto reset = sink.reset_attributes(); !reset) return io_failure(reset.error());
  }
  return sink.flush();
}

IoResult<> write_run_start(ReportSink& sink, std::uint64_t test_count,
                           std::optional<std::uint64_t> shuffle_seed) {
  std::string line = "\nrunning " + counted(test_count, "test");
  if (shuffle_seed) {
    line += " (shuffle seed: ";
    line += std::to_string(*shuffle_seed);
    line += ')';
  }
  line += '\n';
  return write_piece(sink, line);
}

IoResult<bool> write_run_result(ReportSink& sink, bool color_enabled, const RunSummary& summary) {
  if (summary.show_output) {
    for (int header = 0; header < 2; ++header) {
      if (auto written = write_piece(sink, "\nsuccesses:\n"); !written) return io_failure(written.error());
    }
  }
  const bool ok = summary.failed == 0;
  if (auto written = write_piece(sink, "\ntest result: "); !written) return io_failure(written.error());
  if (auto word = write_coloured_word(sink, color_enabled, ok ? "ok" : "FAILED",
                                      ok ? kColourGreen : kColourRed);
      !word) {
    return io_failure(word.error());
  }
  std::string counts = ". " + std::to_string(summary.passed) + " passed; " +
                       std::to_string(summary.failed) + " failed; " +
                       std::to_string(summary.ignored) + " ignored; " +
                       std::to_string(summary.measured) + " measured; " +
                       std::to_string(summary.filtered_out) + " filtered out";
  if (auto written = write_piece(sink, counts); !written) return io_failure(written.error());
  if (summary.exec_time) {
    const std::string finished = "; finished in " + seconds_two_decimals(*summary.exec_time) + "s";
    if (auto written = write_piece(sink, finished); !written) return io_failure(written.error());
  }
  if (auto written = write_piece(sink, "\n\n"); !written) return io_failure(written.error());
  return ok;
}

std::string seconds_two_decimals(const Elapsed& elapsed) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, elapsed.as_seconds(),
                                    std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

std::string counted(std::uint64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
  return text;
}

std::string listing_line(const TestEntry& entry, std::string_view kind) {
  std::string line(entry.name);
  line += ": ";
  line += kind;
  return line;
}
