// The message box functions of the language, the settings of the box, and
// show_error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

void RegisterInteractionFunctions();

// The typed text of get_integer as a whole number: optional leading blanks,
// a sign, then decimal digits or "$"/"0x" and hexadecimal ones, nothing
// after; nothing when it is not one or does not fit 32 bits.
std::optional<int32_t> ParseTypedInteger(const std::string& text);
