// The language's path functions: queries of a path and of places on it,
// making, copying and deleting paths, and changing them point by point or
// as a whole. Following a path is the motion functions' (Function_Motion).
#pragma once

void RegisterPathFunctions();
