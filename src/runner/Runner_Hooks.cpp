#include "runner/Runner_Hooks.h"

#include "resources/Resource_Section.h"
#include "resources/Resource_Textures.h"
#include "resources/Room_Main.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

namespace hooks {

namespace {
// A present slot needs the kind's record reader, which does not exist yet.
bool NoRecordReader(CStream&, int32_t, const std::string&) { return false; }
}  // namespace

bool ReadSoundSection(CStream& s) {
  return ReadResourceSection(s, format::kSoundSectionVersion, NoRecordReader);
}
bool ReadPathSection(CStream& s) {
  return ReadResourceSection(s, format::kPathSectionVersion, NoRecordReader);
}
bool ReadFontSection(CStream& s) {
  return ReadResourceSection(s, format::kFontSectionVersion, NoRecordReader);
}
bool ReadTimeLineSection(CStream& s) {
  return ReadResourceSection(s, format::kTimeLineSectionVersion, NoRecordReader);
}
bool ReadObjectSection(CStream& s) {
  return ReadResourceSection(s, format::kObjectSectionVersion, NoRecordReader);
}

bool ReadRoomSection(CStream& s) {
  return ReadResourceSection(s, format::kRoomSectionVersion, NoRecordReader) && ReadRoomCounters(s);
}

bool CompileTimeLines() { return true; }
bool CompileObjects() { return true; }

void StartSoundSystem() {}
void SetMasterVolume(double) {}
bool PrepareSounds() { return true; }
void ShutDownSoundSystem() {}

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
