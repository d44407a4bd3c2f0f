#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The standard short capability names, one list per section of a compiled description.
inline constexpr std::size_t kBooleanSlots = 44;
inline constexpr std::size_t kNumberSlots = 39;
inline constexpr std::size_t kStringSlots = 414;

extern const std::array<std::string_view, kBooleanSlots> kBooleanNames;
extern const std::array<std::string_view, kNumberSlots> kNumberNames;
extern const std::array<std::string_view, kStringSlots> kStringNames;

// The slot of a named capability, or the section's slot count when it has none.
std::size_t number_slot(std::string_view name);
std::size_t string_slot(std::string_view name);

// Slots of the capabilities the program consults.
namespace slot {
inline constexpr std::size_t kColors = 13;  // number
inline constexpr std::size_t kBold = 27;    // string
inline constexpr std::size_t kSgr0 = 39;
inline constexpr std::size_t kSgr = 131;
inline constexpr std::size_t kOp = 297;
inline constexpr std::size_t kSetaf = 359;
inline constexpr std::size_t kSetab = 360;
}  // namespace slot
