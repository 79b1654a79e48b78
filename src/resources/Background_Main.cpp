#include "resources/Background_Main.h"
