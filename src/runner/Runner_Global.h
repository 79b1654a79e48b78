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
#include "runner/Runner_Settings.h"


// The settings block as the runner holds it, with its pictures decoded.
using CGameSettings = BasicGameSettings<std::unique_ptr<CBitmap32>>;

// From the game block header.
struct CGameIdentity {
  int32_t gameId = 0;
  std::array<uint8_t, 16> guid{};
  bool debugMode = false;
  // The absolute directory of the game file (empty when no game was read
  // from a file); the game's own native libraries are looked for there.
  std::string directory;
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
