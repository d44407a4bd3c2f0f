#include "term/report_sink.h"

#include "common/standard_output.h"

IoResult<> ReportSink::write(std::string_view bytes) { return stdout_write(bytes); }

IoResult<> ReportSink::flush() { return stdout_flush(); }

IoResult<bool> ReportSink::set_foreground(std::uint32_t colour) {
  (void)colour;
  return false;
}

IoResult<bool> ReportSink::reset_attributes() { return false; }

ReportSink open_report_sink(const Environment& environment) {
  (void)environment;
  return ReportSink{};
}
