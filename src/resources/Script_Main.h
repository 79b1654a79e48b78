// The script table.
#pragma once

#include "resources/Resource_Table.h"
#include "resources/Script_Class.h"

class CStream;

extern CResourceTable<CScript> g_Scripts;

// The script section of the game data.
bool ReadScriptSection(CStream& s);
