#include "resources/Sprite_Main.h"

CResourceTable<CSprite> g_Sprites;
