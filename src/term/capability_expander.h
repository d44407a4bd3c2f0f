#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

// Expands a parameterised capability string with up to nine parameters (further ones
// are ignored). The error is the text shown to the user.
Result<std::string, std::string> expand_capability(std::string_view capability,
                                                          std::span<const std::int32_t> params);
