#include "resources/Sprite_Data.h"
