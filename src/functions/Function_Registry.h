// The language's registry functions: a game's own values under its game id
// (allowed in secure mode), and any key under a chosen root (writing there
// refused in secure mode). Missing or unreadable values read as the empty
// string or 0.
#pragma once

// Enters the registry functions into the function table.
void RegisterRegistryFunctions();
// Puts the root of the `_ext` functions back to the current user, as at the
// start of a run.
void ResetRegistryRoot();
