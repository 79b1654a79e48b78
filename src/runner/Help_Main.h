// The game information of the running game.
#pragma once

#include "runner/Help_Record.h"

class CStream;

extern CGameInformation g_GameInformation;

// Reads the game-information record; false on a wrong version.
bool ReadGameInformation(CStream& s);
