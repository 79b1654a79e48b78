#pragma once

// Registers the drawing functions: colour and alpha, colour arithmetic,
// blend modes, clearing, shapes and user primitives.
void RegisterDrawFunctions();
