/*
 * Asks the C++ ABI's demangler for readable text and copies it into a string before the
 * demangler's buffer is released.
 */
#include "common/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

std::string demangled_type_name(const char* mangled) {
  int status = 0;
  // The buffer comes from malloc, hence std::free and not delete.
  const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                         &std::free);
  return status == 0 && demangled ? demangled.get() : mangled;
}
