// The object table and the library initialisation code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStream;

// One program text per action library the game uses, run at every game
// start, in stored order.
extern std::vector<std::string> g_LibraryInitCode;

bool ReadLibraryInitSection(CStream& s);
