#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "common/environment.h"
#include "common/io_error.h"
#include "common/output.h"
#include "term/terminal_entry.h"

// An output as the reports see it: the plain sink, or the terminal sink that can also
// emit colour sequences from the terminal's compiled description. The first write that
// fails is kept and nothing is written after it, so a writer writes an event's pieces
// and asks once, at the event's end, how it went.
class ReportSink {
 public:
  // The terminal sink when `terminal` describes one, else the plain sink.
  explicit ReportSink(std::unique_ptr<Output> output,
                      std::optional<TerminalEntry> terminal = std::nullopt);

  bool is_terminal() const { return terminal_.has_value(); }
  // Foreground colours the terminal offers; 0 on the plain sink.
  std::uint32_t colour_count() const { return terminal_ ? terminal_->colour_count : 0; }

  // Whether coloured words carry colour sequences; only a terminal sink has them.
  void use_colour(bool enabled) { colour_ = enabled && terminal_.has_value(); }

  void write(std::string_view bytes);
  void flush();
  // Writes the bytes, then flushes them.
  void write_piece(std::string_view bytes) {
    write(bytes);
    flush();
  }
  // `word` between the sequences that set the foreground colour and reset it, when
  // colour is in use.
  void write_coloured(std::string_view word, std::uint32_t colour);

  // The first failure, if any; an expansion error of a colour sequence is invalid data.
  IoResult<> status() const;
  // A run's end: whether it passed, unless a write failed.
  IoResult<bool> status(bool passed) const;

 private:
  struct Terminal {
    TerminalEntry entry;
    std::uint32_t colour_count;
  };
  void emit(const auto& sequence);

  std::unique_ptr<Output> output_;
  std::optional<Terminal> terminal_;
  bool colour_ = false;
  std::optional<IoError> failure_;
};

// The description of the terminal named by TERM, from the terminal database or the
// built-in fallback; nothing when standard output is to be the plain sink.
std::optional<TerminalEntry> describe_terminal(const Environment& environment);

// Standard output as the sink that TERM and the terminal database decide.
ReportSink open_report_sink(const Environment& environment);

// Standard output as the sink for the terminal `terminal` describes, if any.
ReportSink stdout_report_sink(std::optional<TerminalEntry> terminal);
