#pragma once

#include <span>
#include <string_view>

// One registered test: its name, its marks and the code to run.
struct TestEntry {
  std::string_view name;
  bool ignored = false;       // skipped unless --ignored or --include-ignored
  bool should_panic = false;  // passes only when its code fails
  bool benchmark = false;
  void (*body)() = nullptr;
};

using TestRegistry = std::span<const TestEntry>;

// The tests built into this program: none.
TestRegistry registered_tests();
