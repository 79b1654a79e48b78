// The game information of the running game.
#pragma once

#include <string>

#include "platform/Platform_Graphics.h"
#include "platform/Platform_UI.h"
#include "runner/Help_Record.h"

class CStream;

extern CGameInformation g_GameInformation;

// Reads the game-information record; false on a wrong version.
bool ReadGameInformation(CStream& s);

// Where and how the window of `info` shows on a screen of the given size.
// The size is lowered to the screen's; a negative left or top centres the
// window on that axis. When the information shows in the game window, it
// covers `gameClient` (the game window's client area on the screen)
// exactly, without a border.
platform::InfoWindowStyle PlaceGameInformation(const CGameInformation& info, int screenWidth, int screenHeight,
                                               const platform::GfxRect& gameClient);

// Shows the game information; when it pauses the game, returns only once
// the window is closed, otherwise the window stays open beside the game
// (replacing one still open). The caller clears the input state afterwards.
void ShowGameInformation();
// Lets a window left open beside the game react to what the player did
// since the last step; called once a step.
void ServiceGameInformation();
// Closes a window left open, before the desktop goes away.
void CloseGameInformation();

// Makes the text of `file` (rich text, or plain text) the game
// information; false, keeping the old text, when it cannot be read.
bool LoadGameInformation(const std::string& file);
