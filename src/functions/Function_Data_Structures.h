// The ds_ functions of the language: stacks, queues, lists, maps, priority
// queues and grids, reached through numeric handles (one handle space per
// kind, the lowest free slot first).
//
// Every function takes the handle as its first argument; a handle without
// a structure of that kind shows "Data structure with index does not
// exist." as a non-fatal run-time error and gives 0. Positions and
// coordinates are rounded; outside the structure they do nothing or give
// 0, without a message.
#pragma once

#include "functions/Support_Data_Structures.h"

// Enters the ds_ functions into the function table.
void RegisterDataStructureFunctions();

// The structures live as long as the program: a restart keeps them and
// saved games do not hold them. ClearDataStructures() destroys them all
// and puts the precision back to its start.
