#include "resources/Font_Main.h"
