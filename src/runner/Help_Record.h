// The game information record: one page of formatted text that the player
// can open while playing, with the settings of the window that shows it.
#pragma once

#include <cstdint>
#include <string>

struct CGameInformation {
  int32_t backgroundColor = 0xE1FFFF;  // the pale yellow of tool tips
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

// Walks the record's fields after its version, in stored order (see
// VisitSettings for the visitor). The text is a compressed block.
template <class Info, class Visitor>
void VisitGameInformation(Info& i, Visitor& v) {
  v.Int("background_color", i.backgroundColor);
  v.Bool("show_in_game_window", i.showInGameWindow);
  v.Text("caption", i.caption);
  v.Int("left", i.left);
  v.Int("top", i.top);
  v.Int("width", i.width);
  v.Int("height", i.height);
  v.Bool("show_border", i.showBorder);
  v.Bool("sizeable", i.sizeable);
  v.Bool("stay_on_top", i.stayOnTop);
  v.Bool("pause_game", i.pauseGame);
  v.Block("text", i.text);
}
