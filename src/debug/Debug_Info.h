// How the debug window writes values; --run-code prints its result the
// same way.
#pragma once

#include <string>

#include "code/Variable_Value.h"

// A string unchanged; a real as a whole number when it is one (within
// 1e-12), otherwise with the first of 2, 4, 6 or 8 decimals that holds it,
// else with 10, at most 10 significant digits.
std::string ValueText(const RValue& value);
