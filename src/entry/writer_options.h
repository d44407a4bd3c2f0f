#pragma once

#include <cstddef>
#include <optional>

#include "report/writer_options.h"
#include "settings/run_settings.h"

// What a run knows of itself besides the settings, for its writer.
struct RunWriterInputs {
  bool color_enabled = false;
  std::size_t name_width = 0;
  bool multithreaded = false;
  bool interactive = false;  // standard output is a terminal
};

// The writer's options from the settings and what the run knows; a listing takes the
// defaults of the rest.
WriterOptions writer_options(const RunSettings& settings, const RunWriterInputs& inputs = {});

// Whether the human-readable report colours its result word. The terminal test is
// made only when the mode leaves it to decide.
bool decide_color(ColorMode mode, bool no_capture, bool (*stdout_is_terminal)());
