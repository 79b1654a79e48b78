// The game information functions of the language.
#pragma once

void RegisterHelpFunctions();
