#pragma once

#include <cstdlib>
#include <optional>
#include <string_view>

// Where environment variables come from: the process, or a table in tests.
class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's raw bytes, or nothing when it is unset.
  virtual std::optional<std::string_view> raw(const char* name) const = 0;
};

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string_view> raw(const char* name) const override {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
  }
};

// The environment of this process.
const Environment& process_environment();
