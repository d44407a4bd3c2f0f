#pragma once

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

// Runs a build tool with a plain environment (PATH and LANG, then `env`), in `cwd`, for
// up to ten minutes.
ProgramRun run_command(std::vector<std::string> argv, const std::string& cwd = "",
                       std::vector<std::string> env = {});

// What a tool printed, both streams.
std::string output_of(const ProgramRun& run);

// Installs this build tree under `dir`/prefix and returns the prefix.
std::string install(const TempDir& dir);

// The words of a command-line fragment such as pkg-config prints.
std::vector<std::string> words(const std::string& text);
