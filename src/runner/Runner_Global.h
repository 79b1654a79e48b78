// The process-wide state of the runner shell: the game's settings block, the
// identity of the game from the game block header, and what the container
// left on disk. Filled once while the game loads; read for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/Graphics_Bitmap32.h"


// The settings block, field by field in stored order. The initial values are
// the defaults that hold before a block has been read.
struct CGameSettings {
  bool fullScreen = false;          // 2: start in full-screen mode
  bool interpolate = false;         // 3: interpolate colours between pixels
  bool noCaptionButtons = false;    // 4: hide the caption buttons
  bool showCursor = true;           // 5: show the mouse cursor
  int32_t scaling = 100;            // 6: per cent; 0 stretches, < 0 keeps the aspect ratio
  bool sizeable = false;            // 7: the player may resize the window
  bool stayOnTop = false;           // 8
  int32_t windowColor = 16777215;   // 9: BGR colour around the drawn room
  bool changeDisplayMode = false;   // 10: fields 11 to 13 apply
  int32_t colorDepthCode = 0;       // 11: 1 = 16 bits, 2 = 32 bits
  int32_t resolutionCode = 0;       // 12: 1 = 320x240 ... 6 = 1600x1200
  int32_t frequencyCode = 0;        // 13: 1 = 60 Hz ... 5 = 120 Hz
  bool noBorder = false;            // 14
  bool vsync = false;               // 15: wait for the vertical blank
  bool f4SwitchesScreen = true;     // 16
  bool f1ShowsInfo = true;          // 17
  bool escEndsGame = true;          // 18
  bool f5SavesF6Loads = true;       // 19
  int32_t priority = 0;             // 20: 0 normal, 1 high, 2 highest
  bool freezeWhenInactive = false;  // 21
  bool showProgressBar = true;      // 22: two bitmaps follow when set
  std::unique_ptr<CBitmap32> barBackImage;   // 22a
  std::unique_ptr<CBitmap32> barFrontImage;  // 22b
  std::unique_ptr<CBitmap32> loadingImage;   // 23
  bool transparentLoadingImage = false;      // 24
  int32_t loadingOpacity = 255;              // 25
  bool scaleProgressBar = true;              // 26
  bool DisplayErrors = true;                 // 27: show run-time errors in a dialog
  bool WriteErrorLog = false;                // 28: append them to "game_errors.log"
  bool AbortOnError = false;                 // 29: every run-time error ends the game
  bool UninitializedIsZero = false;          // 30: unset variables read as 0
  // 31: the constants, as two parallel lists of texts.
  std::vector<std::string> constantNames;
  std::vector<std::string> constantValues;
};

// From the game block header.
struct CGameIdentity {
  int32_t gameId = 0;
  std::array<uint8_t, 16> guid{};
  bool debugMode = false;
};

// What the container asked of the shut-down, and what it wrote.
struct CContainerState {
  bool removeIncludedFiles = false;
  std::vector<std::string> extractedFiles;  // full paths, in container order
  std::string libraryPath;                  // where the graphics library file went
};

extern CGameSettings g_Settings;
extern CGameIdentity g_Game;
extern CContainerState g_Container;
