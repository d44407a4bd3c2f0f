/*
 * Picks the terminal description for standard output and writes report bytes, with colour
 * sequences where enabled. Writes, flushes and expansions share one stored failure: once it is
 * set, later calls do nothing, and status() reports it without clearing it.
 */
#include "term/report_sink.h"

#include "common/utf8.h"
#include "term/colour_sequences.h"
#include "term/fallback_entry.h"
#include "term/terminfo_locator.h"
#include "term/terminfo_reader.h"

ReportSink::ReportSink(std::unique_ptr<Output> output, std::optional<TerminalEntry> terminal)
    : output_(std::move(output)) {
  if (terminal) {
    // Counted before the move below, which leaves the strings of `terminal` unspecified.
    const std::uint32_t colours = ::colour_count(*terminal);
    terminal_ = Terminal{std::move(*terminal), colours};
  }
}

void ReportSink::write(std::string_view bytes) {
  if (failure_) return;
  if (auto written = output_->write(bytes); !written) failure_ = written.error();
}

void ReportSink::flush() {
  if (failure_) return;
  if (auto flushed = output_->flush(); !flushed) failure_ = flushed.error();
}

// An error becomes the stored failure, while an absent sequence writes nothing and is no failure.
void ReportSink::emit(const auto& sequence) {
  if (failure_) return;
  if (!sequence) {
    failure_ = IoError::custom(ErrorKind::InvalidData, sequence.error());
  } else if (*sequence) {
    write(**sequence);
  }
}

void ReportSink::write_coloured(std::string_view word, std::uint32_t colour) {
  // colour_ is true only while terminal_ holds a value, so the dereferences below are valid.
  if (!colour_) return write(word);
  emit(foreground_sequence(terminal_->entry, terminal_->colour_count, colour));
  write(word);
  emit(reset_sequence(terminal_->entry));
}

IoResult<> ReportSink::status() const {
  if (failure_) return io_failure(*failure_);
  return {};
}

IoResult<bool> ReportSink::status(bool passed) const {
  if (failure_) return io_failure(*failure_);
  return passed;
}

std::optional<TerminalEntry> describe_terminal(const Environment& environment) {
  const std::optional<std::string_view> term = environment.raw("TERM");
  if (!term || !is_valid_utf8(*term)) return std::nullopt;
  if (const std::optional<std::string> path = find_terminal_entry(*term, environment)) {
    // A file that is found but rejected falls through to the mintty test; no other candidate path
    // is tried.
    if (ParsedEntry entry = read_compiled_entry(*path)) return std::move(*entry);
  }
  if (environment.raw("MSYSCON") == "mintty.exe") return fallback_entry();
  return std::nullopt;
}

ReportSink open_report_sink(const Environment& environment) { return stdout_report_sink(describe_terminal(environment)); }

ReportSink stdout_report_sink(std::optional<TerminalEntry> terminal) {
  return ReportSink(std::make_unique<StdoutOutput>(), std::move(terminal));
}
