/*
 * Turns the chosen format into a concrete writer, which takes over the sink. Both functions leave
 * the default format to the return after the switch, so a writer comes back whatever the format
 * is.
 */
#include "report/make_writer.h"

#include <utility>

#include "report/human_listing.h"
#include "report/json_writer.h"
#include "report/junit_writer.h"
#include "report/pretty_writer.h"
#include "report/terse_writer.h"

std::unique_ptr<ReportWriter> make_run_writer(const WriterOptions& options, ReportSink sink) {
  // Has to come before the switch: the sink is moved into the writer there and is out of reach
  // afterwards.
  sink.use_colour(options.colour);
  switch (options.format) {
    case WriterFormat::Terse:
      return std::make_unique<TerseWriter>(std::move(sink), options.name_width, options.interactive);
    case WriterFormat::Json:
      return std::make_unique<JsonWriter>(std::move(sink), options.show_time, options.show_output,
                                          options.benchmarks_apart);
    case WriterFormat::Junit: return std::make_unique<JunitWriter>(std::move(sink));
    case WriterFormat::Pretty: break;
  }
  return std::make_unique<PrettyWriter>(std::move(sink), options.name_width, options.multithreaded,
                                        options.show_time);
}

std::unique_ptr<ListingWriter> make_listing_writer(const WriterOptions& options, ReportSink sink) {
  switch (options.format) {
    // Terse and pretty listings share one class and differ in this flag alone.
    case WriterFormat::Terse: return std::make_unique<HumanListing>(std::move(sink), false);
    case WriterFormat::Json: return std::make_unique<JsonListing>(std::move(sink), options.ignore_marks_honoured);
    case WriterFormat::Pretty:
    case WriterFormat::Junit: break;
  }
  return std::make_unique<HumanListing>(std::move(sink), true);
}
