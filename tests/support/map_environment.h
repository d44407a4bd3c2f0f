#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/environment.h"

// Variables from a table instead of the process; remembers every name asked for, in
// order, so tests can see which variables were read and when.
class MapEnvironment final : public Environment {
 public:
  MapEnvironment(std::initializer_list<std::pair<const std::string, std::string>> variables = {})
      : variables_(variables) {}

  std::optional<std::string_view> raw(const char* name) const override {
    reads_.emplace_back(name);
    const auto found = variables_.find(name);
    if (found == variables_.end()) return std::nullopt;
    return std::string_view(found->second);
  }

  void set(const std::string& name, std::string value) { variables_[name] = std::move(value); }

  const std::vector<std::string>& reads() const { return reads_; }

 private:
  std::map<std::string, std::string> variables_;
  mutable std::vector<std::string> reads_;
};
