#include "term/report_sink.h"

#include "common/utf8.h"
#include "term/colour_sequences.h"
#include "term/fallback_entry.h"
#include "term/terminfo_locator.h"
#include "term/terminfo_reader.h"

ReportSink::ReportSink(std::unique_ptr<Output> output, std::optional<TerminalEntry> terminal)
    : output_(std::move(output)) {
  if (terminal) {
    const std::uint32_t colours = ::colour_count(*terminal);
    terminal_ = Terminal{std::move(*terminal), colours};
  }
}

// Writes the sequence, if there is one; an expansion error is invalid data.
IoResult<bool> ReportSink::emit(const auto& sequence) {
  if (!sequence) return io_failure(IoError::custom(ErrorKind::InvalidData, sequence.error()));
  if (!*sequence) return false;
  if (auto written = output_->write(**sequence); !written) return io_failure(written.error());
  return true;
}

IoResult<bool> ReportSink::set_foreground(std::uint32_t colour) {
  if (!terminal_) return false;
  return emit(foreground_sequence(terminal_->entry, terminal_->colour_count, colour));
}

IoResult<bool> ReportSink::reset_attributes() {
  if (!terminal_) return false;
  return emit(reset_sequence(terminal_->entry));
}

std::optional<TerminalEntry> describe_terminal(const Environment& environment) {
  const std::optional<std::string_view> term = environment.raw("TERM");
  if (!term || !is_valid_utf8(*term)) return std::nullopt;
  if (const std::optional<std::string> path = find_terminal_entry(*term, environment)) {
    if (ParsedEntry entry = read_compiled_entry(*path)) return std::move(*entry);
  }
  if (environment.raw("MSYSCON") == "mintty.exe") return fallback_entry();
  return std::nullopt;
}

ReportSink open_report_sink(const Environment& environment) { return stdout_report_sink(describe_terminal(environment)); }

ReportSink stdout_report_sink(std::optional<TerminalEntry> terminal) {
  return ReportSink(std::make_unique<StdoutOutput>(), std::move(terminal));
}
