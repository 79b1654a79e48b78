// The language's object functions: queries and setters of an object's
// properties, its ancestry, making and deleting objects, and adding code
// to their events or clearing them while the game runs.
#pragma once

void RegisterObjectFunctions();
