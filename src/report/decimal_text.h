#pragma once

#include <string>

#include "common/elapsed.h"

// A number as the shortest decimal that reads back as the same double, never with an
// exponent; one that is not finite reads as 0, since no format here has a form for it.
std::string decimal_text(double value);

// Seconds in the same form: 0.000031052, 2, 1.5, 0.
std::string seconds_text(const Elapsed& elapsed);
