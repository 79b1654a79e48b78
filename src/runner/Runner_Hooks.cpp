#include "runner/Runner_Hooks.h"

#include <algorithm>

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "resources/Room_Main.h"
#include "run/Run_Global.h"

namespace hooks {

void StartSoundSystem() {}
void SetMasterVolume(double) {}
void ShutDownSoundSystem() {}
bool SoundSystemReady() { return false; }
int32_t CreateSoundSample(int32_t, const std::vector<uint8_t>&) { return -1; }
int32_t CreateMultimediaSample(const std::string&) { return -1; }
void SetSoundEffects(int32_t, int32_t) {}
void SetSoundVolume(int32_t, double) {}
void SetSoundPan(int32_t, double) {}
void ReleaseSoundSample(int32_t) {}

void InstallInputHandlers() {}

void DrawRoom() {
  CRoom* room = g_CurrentRoom;
  if (!room || !Device()) return;
  // The region follows the room (or the ports of its visible views).
  int32_t w = room->width, h = room->height;
  if (room->viewsEnabled) {
    w = h = 8;
    for (const CView& v : room->views)
      if (v.visible) {
        w = std::max(w, v.portX + v.portWidth);
        h = std::max(h, v.portY + v.portHeight);
      }
  }
  int32_t sw = 0, sh = 0;
  ScreenSize(sw, sh);
  w = std::min(w, sw);
  h = std::min(h, sh);
  if (w != g_Window.regionWidth || h != g_Window.regionHeight) {
    SetRegionSize(w, h, true);
    WindowDefault();
    SetDrawingSize(w, h);
  }
  for (int32_t i = 0; i < static_cast<int32_t>(room->views.size()); ++i) {
    const CView& v = room->views[static_cast<size_t>(i)];
    if (room->viewsEnabled && v.visible)
      SetPortMapping(i, v.viewX, v.viewY, v.viewWidth, v.viewHeight, v.portX, v.portY, v.portWidth, v.portHeight,
                     v.angle);
    else
      RemovePortMapping(i);
  }
  SetViewport(0, 0, w, h);
  SetViewTransform(0, 0, w, h, 0);
  if (room->drawBackgroundColor) {
    const auto c = static_cast<uint32_t>(room->backgroundColor);
    Device()->Clear(0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
  }
}

void ShowDebugWindow() {}

}  // namespace hooks
