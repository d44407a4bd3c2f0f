#pragma once

#include <cstddef>
#include <memory>

#include "report/report_writer.h"
#include "settings/run_settings.h"
#include "term/report_sink.h"

// The writer that reports a run in the chosen format.
std::unique_ptr<ReportWriter> make_run_writer(const RunSettings& settings, ReportSink sink,
                                              bool color_enabled, std::size_t name_width,
                                              bool multithreaded);

// The writer that lists in the chosen format; JUnit has no listing form of its own and
// lists as pretty.
std::unique_ptr<ReportWriter> make_listing_writer(const RunSettings& settings, ReportSink sink);
