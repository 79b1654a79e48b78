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


void ShowDebugWindow() {}

void ShowGameInformation() {}

}  // namespace hooks
