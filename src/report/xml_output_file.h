#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "common/io_error.h"
#include "report/report_writer.h"

// With a `path`, replaces `writer` by one that reports to it and also writes the run's
// JUnit document to that file, created or truncated now.
IoResult<> add_xml_output_file(std::unique_ptr<ReportWriter>& writer, std::optional<std::string_view> path);
