// The language's multiplayer functions, mplay_: the connection, sessions,
// players, shared data and messages of the running game.
#pragma once

// Enters the mplay_ functions into the function table.
void RegisterMultiplayerFunctions();
