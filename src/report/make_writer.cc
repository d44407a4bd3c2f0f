#include "report/make_writer.h"

#include <utility>

#include "report/json_writer.h"
#include "report/junit_writer.h"
#include "report/pretty_writer.h"
#include "report/terse_writer.h"

std::unique_ptr<ReportWriter> make_run_writer(const RunSettings& settings, ReportSink sink,
                                              const RunWriterInputs& inputs) {
  sink.use_colour(inputs.color_enabled);
  switch (settings.report_format) {
    case ReportFormat::Terse:
      return std::make_unique<TerseWriter>(std::move(sink), inputs.name_width, inputs.interactive);
    case ReportFormat::Json:
      return std::make_unique<JsonWriter>(std::move(sink), settings.time_thresholds.has_value(),
                                          settings.show_output);
    case ReportFormat::Junit: return std::make_unique<JunitWriter>(std::move(sink));
    case ReportFormat::Pretty: break;
  }
  return std::make_unique<PrettyWriter>(std::move(sink), inputs.name_width, inputs.multithreaded,
                                        settings.time_thresholds);
}

std::unique_ptr<ReportWriter> make_listing_writer(const RunSettings& settings, ReportSink sink) {
  // A listing is never coloured and prints no per-test timing.
  switch (settings.report_format) {
    case ReportFormat::Terse: return std::make_unique<TerseWriter>(std::move(sink), 0, false);
    case ReportFormat::Json: return std::make_unique<JsonWriter>(std::move(sink));
    case ReportFormat::Pretty:
    case ReportFormat::Junit: break;
  }
  return std::make_unique<PrettyWriter>(std::move(sink), 0, false, std::nullopt);
}
