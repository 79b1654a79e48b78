#include "runner/Runner_Hooks.h"

#include "resources/Resource_Textures.h"

namespace hooks {

bool PrepareDisplay() { return true; }
void ReleaseDevice() {}

bool WindowIsActive() { return true; }
void ToggleFullScreen() {}
void PresentFrame(int32_t) {}
void BeginFrame() {}

void ShowDebugWindow() {}

void ShowGameInformation() {}

}  // namespace hooks

// Textures belong to the graphics device, which this version of the runner
// does not have yet: no image gets a texture.
int32_t CreateImageTexture(const CBitmap32&) { return -1; }
int32_t CreateAlphaTexture(int32_t, int32_t, const uint8_t*) { return -1; }
void PreloadTexture(int32_t) {}
void FreeTexture(int32_t) {}
