#include "resources/Sprite_Main.h"
