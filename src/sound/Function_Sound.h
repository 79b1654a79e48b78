// The sound functions of the language and those of CD audio.
#pragma once

void RegisterSoundFunctions();
void RegisterCDFunctions();
