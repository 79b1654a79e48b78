#include "runner/Runner_Hooks.h"

#include "resources/Resource_Section.h"
#include "resources/Resource_Textures.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

namespace hooks {

namespace {
// A present slot needs the kind's record reader, which does not exist yet.
bool NoRecordReader(CStream&, int32_t, const std::string&) { return false; }
}  // namespace

bool ReadSpriteSection(CStream& s) {
  return ReadResourceSection(s, format::kSpriteSectionVersion, NoRecordReader);
}
bool ReadBackgroundSection(CStream& s) {
  return ReadResourceSection(s, format::kBackgroundSectionVersion, NoRecordReader);
}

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

bool PrepareDisplay() { return true; }
void ReleaseDevice() {}

void InstallInputHandlers() {}

void ShowDebugWindow() {}

void RunMainLoop() {}

}  // namespace hooks

// Textures belong to the graphics device, which this version of the runner
// does not have yet: no image gets a texture.
int32_t CreateImageTexture(const CBitmap32&) { return -1; }
int32_t CreateAlphaTexture(int32_t, int32_t, const uint8_t*) { return -1; }
void PreloadTexture(int32_t) {}
void FreeTexture(int32_t) {}
