#pragma once

#include <cstdint>
#include <string_view>

#include "common/io_error.h"
#include "settings/environment.h"

// Standard output as the reports see it: the plain sink, or the terminal sink that
// can also emit colour sequences from the terminal's compiled description.
class ReportSink {
 public:
  IoResult<> write(std::string_view bytes);
  IoResult<> flush();

  bool is_terminal() const { return false; }

  // Emits the sequence that sets the foreground colour; false when nothing was written.
  IoResult<bool> set_foreground(std::uint32_t colour);
  // Emits the sequence that resets display attributes; false when nothing was written.
  IoResult<bool> reset_attributes();
};

// Decides, from TERM and the terminal database, which sink standard output is.
ReportSink open_report_sink(const Environment& environment);
