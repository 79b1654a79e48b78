#include "resources/Graphics_Picture.h"
