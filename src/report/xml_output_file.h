#pragma once

#include <memory>

#include "common/environment.h"
#include "common/io_error.h"
#include "report/report_writer.h"

inline constexpr const char* kXmlOutputFileVariable = "XML_OUTPUT_FILE";

// With XML_OUTPUT_FILE set, replaces `writer` by one that reports to it and also writes
// the run's JUnit document to that file, created or truncated now.
IoResult<> add_xml_output_file(std::unique_ptr<ReportWriter>& writer, const Environment& environment);
