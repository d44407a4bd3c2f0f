#pragma once

#include <string>

// Shell completions of the shown options, with the values of options that take one of a
// few and files for PATH. Each completes `runner`; the comment at its top says how to
// attach it to a test program of another name.
std::string bash_completion();
std::string zsh_completion();
std::string fish_completion();
