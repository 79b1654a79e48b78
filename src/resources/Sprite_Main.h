// Sprites: animated images with an origin, a bounding box and collision
// masks, and the sprite table.
#pragma once

#include "resources/Resource_Records.h"
#include "resources/Resource_Table.h"

class CSprite : public records::SpriteData {
public:
};

extern CResourceTable<CSprite> g_Sprites;
