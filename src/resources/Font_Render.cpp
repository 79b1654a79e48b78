#include "resources/Font_Render.h"
