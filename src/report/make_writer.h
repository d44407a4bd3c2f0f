#pragma once

#include <cstddef>
#include <memory>

#include "report/report_writer.h"
#include "settings/run_settings.h"
#include "term/report_sink.h"

// What a run's writer is made with besides the settings.
struct RunWriterInputs {
  bool color_enabled = false;
  std::size_t name_width = 0;
  bool multithreaded = false;
  bool interactive = false;  // standard output is a terminal
};

// The writer that reports a run in the chosen format.
std::unique_ptr<ReportWriter> make_run_writer(const RunSettings& settings, ReportSink sink,
                                              const RunWriterInputs& inputs);

// The writer that lists in the chosen format; JUnit has no listing form of its own and
// lists as pretty.
std::unique_ptr<ReportWriter> make_listing_writer(const RunSettings& settings, ReportSink sink);
