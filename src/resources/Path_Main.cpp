#include "resources/Path_Main.h"
