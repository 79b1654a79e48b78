// The text functions of the language: font and alignment, measuring, and
// the draw_text family.
#pragma once

void RegisterTextFunctions();
