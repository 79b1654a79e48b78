// The game information: one page of formatted text that the player can open
// while playing, with the settings of the window that shows it.
#pragma once

#include <cstdint>
#include <string>

class CStream;

struct CGameInformation {
  int32_t backgroundColor = 0xE1FFFF;  // clInfoBk
  bool showInGameWindow = false;
  std::string caption = "Game Information";
  int32_t left = -1;
  int32_t top = -1;
  int32_t width = 587;
  int32_t height = 367;
  bool showBorder = true;
  bool sizeable = true;
  bool stayOnTop = false;
  bool pauseGame = true;
  std::string text;  // rich text
};

extern CGameInformation g_GameInformation;

// Reads the game-information record; false on a wrong version.
bool ReadGameInformation(CStream& s);
