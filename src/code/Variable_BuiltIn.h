// The built-in variables of the language and the values they stand for
// that have no other home yet.
#pragma once

// The relative flag of the action being performed.
extern bool g_ArgumentRelative;
// Whether the game runs in secure mode.
extern bool g_SecureMode;

// Enters the built-in variables into the table, in table order.
void RegisterBuiltinVariables();
