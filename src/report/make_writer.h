#pragma once

#include <memory>

#include "report/report_writer.h"
#include "report/writer_options.h"
#include "term/report_sink.h"

// The writer that reports a run in the chosen format.
std::unique_ptr<ReportWriter> make_run_writer(const WriterOptions& options, ReportSink sink);

// The writer that lists in the chosen format, never in colour or with times; JUnit has
// no listing form of its own and lists as pretty.
std::unique_ptr<ListingWriter> make_listing_writer(const WriterOptions& options, ReportSink sink);
