#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

// Expands a parameterised capability string with up to nine parameters (further ones
// are ignored). The error is the text shown to the user.
std::expected<std::string, std::string> expand_capability(std::string_view capability,
                                                          std::span<const std::int32_t> params);
