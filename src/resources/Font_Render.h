// Rendering a font into its atlas and glyph table from the family name,
// size, style and character range of a font record. The runner does it for
// fonts made while playing; the game builder for the fonts it stores.
#pragma once

#include "resources/Resource_Records.h"

// Fills the glyph table, the atlas size and the atlas of `font` from its
// name, size, bold, italic, first and last fields. False (with the font
// unchanged) when the machine has no usable font at all.
bool RenderFont(records::FontData& font);
