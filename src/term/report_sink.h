#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/io_error.h"
#include "settings/environment.h"
#include "term/terminal_entry.h"

// Standard output as the reports see it: the plain sink, or the terminal sink that
// can also emit colour sequences from the terminal's compiled description.
class ReportSink {
 public:
  // The plain sink.
  ReportSink() = default;
  // The terminal sink for a terminal described by `entry`.
  explicit ReportSink(TerminalEntry entry);

  IoResult<> write(std::string_view bytes);
  IoResult<> flush();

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
  std::optional<Terminal> terminal_;
};

// Decides, from TERM and the terminal database, which sink standard output is.
ReportSink open_report_sink(const Environment& environment);
