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
// emit colour sequences from the terminal's compiled description.
class ReportSink {
 public:
  // The terminal sink when `terminal` describes one, else the plain sink.
  explicit ReportSink(std::unique_ptr<Output> output,
                      std::optional<TerminalEntry> terminal = std::nullopt);

  IoResult<> write(std::string_view bytes) { return output_->write(bytes); }
  IoResult<> flush() { return output_->flush(); }

  bool is_terminal() const { return terminal_.has_value(); }
  // Foreground colours the terminal offers; 0 on the plain sink.
  std::uint32_t colour_count() const { return terminal_ ? terminal_->colour_count : 0; }

  // Emits the sequence that sets the foreground colour; false when nothing was written.
  IoResult<bool> set_foreground(std::uint32_t colour);
  // Emits the sequence that resets display attributes; false when nothing was written.
  IoResult<bool> reset_attributes();

 private:
  struct Terminal {
    TerminalEntry entry;
    std::uint32_t colour_count;
  };
  IoResult<bool> emit(const auto& sequence);

  std::unique_ptr<Output> output_;
  std::optional<Terminal> terminal_;
};

// The description of the terminal named by TERM, from the terminal database or the
// built-in fallback; nothing when standard output is to be the plain sink.
std::optional<TerminalEntry> describe_terminal(const Environment& environment);

// Standard output as the sink that TERM and the terminal database decide.
ReportSink open_report_sink(const Environment& environment);

// Standard output as the sink for the terminal `terminal` describes, if any.
ReportSink stdout_report_sink(std::optional<TerminalEntry> terminal);
