#include "common/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// GCC ships libbacktrace with its runtime; a compiler without it (the fuzz build's clang)
// gets bare addresses.
#ifdef RUNNER_HAS_LIBBACKTRACE
#include <backtrace.h>
#endif

namespace {

constexpr int kMostFrames = 64;

std::string frame_number(int index) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d: ", index);
  return text;
}

std::string address(std::uintptr_t pc) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%jx", static_cast<std::uintmax_t>(pc));
  return text;
}

#ifdef RUNNER_HAS_LIBBACKTRACE

std::string demangled(const char* name) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? plain.get() : name;
}

// A function at one program counter, innermost first: those inlined into the frame's own
// function come before it.
struct Location {
  std::string function;
  std::string file;
  int line = 0;
};

void ignore_error(void*, const char*, int) {}

backtrace_state* program_state() {
  // Reads the program's debug information once; threaded, as any thread may fail.
  static backtrace_state* const state = backtrace_create_state(nullptr, 1, &ignore_error, nullptr);
  return state;
}

int collect_pc(void* data, std::uintptr_t pc) {
  auto& pcs = *static_cast<std::vector<std::uintptr_t>*>(data);
  // The unwinder ends on a frame with no return address, which comes back as all ones.
  if (pc != UINTPTR_MAX) pcs.push_back(pc);
  return pcs.size() == static_cast<std::size_t>(kMostFrames) ? 1 : 0;
}

int collect_location(void* data, std::uintptr_t, const char* file, int line, const char* function) {
  // libbacktrace reports the innermost inlined function first.
  auto& locations = *static_cast<std::vector<Location>*>(data);
  if (function != nullptr || file != nullptr) {
    locations.push_back({function ? demangled(function) : "", file ? file : "", line});
  }
  return 0;
}

void collect_symbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
  if (symbol != nullptr) *static_cast<std::string*>(data) = demangled(symbol);
}

#endif

}  // namespace

std::string describe_frame(int index, std::uintptr_t pc) {
  std::string out = frame_number(index);
#ifdef RUNNER_HAS_LIBBACKTRACE
  if (backtrace_state* const state = program_state()) {
    std::vector<Location> locations;
    backtrace_pcinfo(state, pc, &collect_location, &ignore_error, &locations);
    if (locations.empty() || locations.back().function.empty()) {
      // No debug information here (a system library): its symbol table may still name it.
      std::string symbol;
      backtrace_syminfo(state, pc, &collect_symbol, &ignore_error, &symbol);
      if (locations.empty()) locations.emplace_back();
      locations.back().function = symbol;
    }
    for (const Location& location : locations) {
      if (&location != &locations.front()) out += std::string(6, ' ');
      out += location.function.empty() ? address(pc) : location.function;
      out += '\n';
      if (!location.file.empty()) {
        out += "             at " + location.file + ':' + std::to_string(location.line) + '\n';
      }
    }
    return out;
  }
#endif
  return out + address(pc) + '\n';
}

std::string stack_trace() {
  std::vector<std::uintptr_t> pcs;
#ifdef RUNNER_HAS_LIBBACKTRACE
  if (backtrace_state* const state = program_state()) {
    pcs.reserve(kMostFrames);
    backtrace_simple(state, 1, &collect_pc, &ignore_error, &pcs);
  }
#endif
  // Without libbacktrace's state (the executable could not be read) only addresses are known.
  if (pcs.empty()) {
    void* frames[kMostFrames];
    const int count = ::backtrace(frames, kMostFrames);
    for (int i = 1; i < count; ++i) pcs.push_back(reinterpret_cast<std::uintptr_t>(frames[i]));
  }
  std::string out;
  for (std::size_t i = 0; i < pcs.size(); ++i) out += describe_frame(static_cast<int>(i), pcs[i]);
  return out;
}
