// The font functions of the language.
#pragma once

void RegisterFontFunctions();
