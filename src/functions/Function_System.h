// The language's system functions: the game's parameters and the
// environment, starting other programs and opening documents (both refused
// in secure mode), the text clipboard, the game window's handle and the
// program's priority.
#pragma once

#include <string>
#include <vector>

// Enters the system functions into the function table.
void RegisterSystemFunctions();

// The game's command line: the game's program or file first, then the
// parameters given to the game.
void SetGameParameters(std::vector<std::string> parameters);
