#pragma once

#include <span>

using ProgramMain = void (*)();

// Prepares the process (standard descriptors, SIGPIPE, stack-overflow guard), saves the
// arguments, runs `program_main` once and returns the exit status: 0 when it returned,
// 101 when a fatal error ended it. Standard output is flushed first.
int runtime_start(int argc, char** argv, ProgramMain program_main);

// The argument vector saved by runtime_start.
std::span<char* const> saved_arguments();

// Ends the process with `status` after flushing standard output.
[[noreturn]] void end_process(int status);
