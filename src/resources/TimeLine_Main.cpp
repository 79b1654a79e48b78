#include "resources/TimeLine_Main.h"
