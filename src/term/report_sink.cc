#include "term/report_sink.h"

#include "common/standard_output.h"
#include "common/utf8.h"
#include "term/colour_sequences.h"
#include "term/fallback_entry.h"
#include "term/terminfo_locator.h"
#include "term/terminfo_reader.h"

namespace {

// Writes the sequence, if there is one; an expansion error is invalid data.
IoResult<bool> emit(const ColourSequence& sequence) {
  if (!sequence) return io_failure(IoError::custom(ErrorKind::InvalidData, sequence.error()));
  if (!*sequence) return false;
  if (auto written = stdout_write(**sequence); !written) return io_failure(written.error());
  return true;
}

std::optional<TerminalEntry> described_terminal(std::string_view term, const Environment& environment) {
  if (const std::optional<std::string> path = find_terminal_entry(term, environment)) {
    if (ParsedEntry entry = read_compiled_entry(*path)) return std::move(*entry);
  }
  if (environment.raw("MSYSCON") == "mintty.exe") return fallback_entry();
  return std::nullopt;
}

}  // namespace

ReportSink::ReportSink(TerminalEntry entry) {
  const std::uint32_t colours = ::colour_count(entry);
  terminal_ = Terminal{std::move(entry), colours};
}

IoResult<> ReportSink::write(std::string_view bytes) { return stdout_write(bytes); }

IoResult<> ReportSink::flush() { return stdout_flush(); }

IoResult<bool> ReportSink::set_foreground(std::uint32_t colour) {
  if (!terminal_) return false;
  return emit(foreground_sequence(terminal_->entry, terminal_->colour_count, colour));
}

IoResult<bool> ReportSink::reset_attributes() {
  if (!terminal_) return false;
  return emit(reset_sequence(terminal_->entry));
}

ReportSink open_report_sink(const Environment& environment) {
  const std::optional<std::string_view> term = environment.raw("TERM");
  if (!term || !is_valid_utf8(*term)) return ReportSink();
  if (std::optional<TerminalEntry> entry = described_terminal(*term, environment)) {
    return ReportSink(std::move(*entry));
  }
  return ReportSink();
}
