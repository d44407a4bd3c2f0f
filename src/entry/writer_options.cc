/*
 * Translates the settings and what the run knows of itself into the options its report writer
 * takes. The colour choice is a separate function: building the options only copies a result from
 * the inputs.
 */
#include "entry/writer_options.h"


namespace {

WriterFormat writer_format(ReportFormat format) {
  switch (format) {
    case ReportFormat::Terse: return WriterFormat::Terse;
    case ReportFormat::Json: return WriterFormat::Json;
    case ReportFormat::Junit: return WriterFormat::Junit;
    // Leaves the switch for the return below, which also covers a value outside the enumerators.
    case ReportFormat::Pretty: break;
  }
  return WriterFormat::Pretty;
}

}  // namespace

WriterOptions writer_options(const RunSettings& settings, const RunWriterInputs& inputs) {
  WriterOptions options;
  options.format = writer_format(settings.report_format);
  options.colour = inputs.color_enabled;
  options.name_width = inputs.name_width;
  options.multithreaded = inputs.multithreaded;
  options.interactive = inputs.interactive;
  // The time options turn on the times of results.
  options.show_time = settings.time_thresholds.has_value();
  options.show_output = settings.show_output;
  options.benchmarks_apart = settings.run_benchmarks;
  options.ignore_marks_honoured = settings.ignored_mode == IgnoredMode::Normal;
  return options;
}

bool decide_color(ColorMode mode, bool no_capture, bool (*stdout_is_terminal)()) {
  switch (mode) {
    case ColorMode::Always: return true;
    case ColorMode::Never: return false;
    // With no_capture set the answer is false at once and the terminal is not asked.
    case ColorMode::Auto: return !no_capture && stdout_is_terminal();
  }
  return false;
}
