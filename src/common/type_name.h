#pragma once

#include <string>

// A mangled type name as people write it ("std::runtime_error"); the mangled name
// itself when it cannot be demangled.
std::string demangled_type_name(const char* mangled);
