#pragma once

#include <span>

// The program's own work; returns the exit status.
using ProgramMain = int (*)();

// Prepares the process (standard descriptors, SIGPIPE, stack-overflow guard), saves the
// arguments, runs `program_main` once and returns the exit status: its own, or 101 when
// a fatal error ended it. Standard output is flushed first.
int runtime_start(int argc, char** argv, ProgramMain program_main);

// The argument vector saved by runtime_start.
std::span<char* const> saved_arguments();
