#include "resources/Background_Main.h"

CResourceTable<CBackground> g_Backgrounds;
