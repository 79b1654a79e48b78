// The language's functions on the sound resources: queries, adding sounds
// from files, replacing, deleting, and releasing or restoring their
// samples. Playing them is the sound system's (Function_Sound).
#pragma once

void RegisterSoundResourceFunctions();
