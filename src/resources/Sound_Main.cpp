#include "resources/Sound_Main.h"
