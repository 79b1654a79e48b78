#pragma once

// Registers the 3D functions: the mode and render states, primitives,
// shapes, projections, world transforms, lights and models.
void RegisterD3DFunctions();
