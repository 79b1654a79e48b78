// The language's motion planning functions: the linear and potential steps
// and paths, the settings of the potential field, and the grids.
#pragma once

void RegisterPlanningFunctions();
