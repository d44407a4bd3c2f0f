#pragma once

// Tests whose names are known only when the program runs (a compatibility layer's
// instantiations, for example): a source registered before main adds them when the
// harness first reads its tests, after every static initialiser has run.

#include <string_view>
#include <vector>

namespace runner::detail {

// The source keeps the texts its records view for as long as the program runs: a record
// owns nothing and is 72 bytes (the small fields last), so 10,000 of them cost a start
// 0.7 MB of fresh memory and no allocation of their own.
struct DynamicTest {
  std::string_view name;  // a NUL byte follows it
  const char* file = "";
  void (*body)() = nullptr;
  // What current_case() gives the body while it runs.
  const void* parameter = nullptr;
  const char* ignore_reason = nullptr;
  // The JUnit classname; empty: the name's part before its last "::".
  std::string_view junit_class;
  unsigned line = 0;
  bool ignored = false;
};

using DynamicTestSource = void (*)(std::vector<DynamicTest>& tests);

// Call at static initialisation (or in main before the harness starts).
void add_dynamic_test_source(DynamicTestSource source);

}  // namespace runner::detail
