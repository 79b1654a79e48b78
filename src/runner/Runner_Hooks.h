// The places where the start-up sequence calls into subsystems that this
// version of the runner does not have yet. Each hook does what the runner
// can honestly do without its subsystem; the subsystem takes its hook over
// (and removes it from here) when it arrives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hooks {

// Graphics: the display mode, the game window, the device and the textures.
bool PrepareDisplay();
void ReleaseDevice();

// Input: the game window's keyboard and mouse handlers.
void InstallInputHandlers();

// The game window and drawing: whether the window is the active one,
// switching between window and full screen, and showing the back buffer
// with a transition. Until the device exists the window counts as active
// and nothing is shown.
bool WindowIsActive();
void ToggleFullScreen();
void PresentFrame(int32_t transition);
void BeginFrame();

// The debug window of games built in debug mode.
void ShowDebugWindow();

// The game information window that F1 opens; modal until closed.
void ShowGameInformation();

}  // namespace hooks
