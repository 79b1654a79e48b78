// The constants of the language: 285 built-in ones, then the game's own.
// Names also resolve to resources before they resolve to constants.
#pragma once

#include <cstddef>
#include <string_view>

#include "code/Variable_Value.h"

// Makes sure the built-in constants are in the table (they are put there
// on first use of the table in any case).
void DefineBuiltinConstants();
// Appends the game's constants from the settings, evaluating each value
// text. Shows "Constant name ...  is not valid." or "Value for constant ...
// is not valid." and stops at the first bad one.
bool DefineGameConstants();
// Removes the game's constants again (for a second game in one process).
void ResetGameConstants();
size_t ConstantCount();

// A name as a constant: a resource name gives the resource's index (objects
// first, then sprites, sounds, backgrounds, paths, fonts, time lines,
// scripts and rooms), otherwise the first constant of that name.
bool LookupConstant(std::string_view name, RValue& out);
