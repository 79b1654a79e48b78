#include "resources/Graphics_Image.h"
