#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The standard short capability names, one list per section of a compiled description.
inline constexpr std::size_t kBooleanSlots = 44;
inline constexpr std::size_t kNumberSlots = 39;
inline constexpr std::size_t kStringSlots = 414;

extern const std::array<std::string_view, kBooleanSlots> kBooleanNames;
extern const std::array<std::string_view, kNumberSlots> kNumberNames;
extern const std::array<std::string_view, kStringSlots> kStringNames;
