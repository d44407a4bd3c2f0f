#pragma once

#include <cstddef>
#include <cstdint>

enum class WriterFormat : std::uint8_t { Pretty, Terse, Json, Junit };

// What a writer is made with: the format and how it shows a run.
struct WriterOptions {
  WriterFormat format = WriterFormat::Pretty;
  bool colour = false;          // result words in colour, on a terminal sink
  std::size_t name_width = 0;   // columns of the widest shown name, to align result lines
  bool multithreaded = false;   // tests run side by side, so a line goes out whole
  bool interactive = false;     // someone watches standard output as it goes
  bool show_time = false;       // results show how long they took
  bool show_output = false;     // passing results carry their output too
  bool benchmarks_apart = true; // a run of benchmarks: they are reported as such, else as tests
  bool ignore_marks_honoured = true;  // a listing shows ignore marks unless ignored tests are asked for
};
