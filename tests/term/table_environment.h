/*
 * Supplies environment variables from a map, so that a test does not depend on those of the
 * process.
 */
#pragma once

#include <map>
#include <string>

#include "settings/environment.h"

// An environment holding exactly the variables a test sets.
class TableEnvironment final : public Environment {
 public:
  TableEnvironment() = default;
  TableEnvironment(std::initializer_list<std::pair<const std::string, std::string>> variables)
      : variables_(variables) {}

  void set(const std::string& name, std::string value) { variables_[name] = std::move(value); }

  // The view points into the map: setting the same name again or destroying the environment
  // invalidates it.
  std::optional<std::string_view> raw(const char* name) const override {
    const auto found = variables_.find(name);
    if (found == variables_.end()) return std::nullopt;
    return std::string_view(found->second);
  }

 private:
  std::map<std::string, std::string> variables_;
};
